// The application's style with its marks grown as the desktop's text grows (DesktopFontScale's
// factor): tick boxes, radio dots and the room beside them, scroll bars and small icons, so
// that at the TV size a tick box stands as high as the text beside it. At factor 1 every
// measure is the base style's own. Installed by DesktopFontScale the first time the text
// grows. User-interface thread.
#pragma once

#include <QProxyStyle>

class ScaledMarksStyle : public QProxyStyle {
public:
    // The style named key (the application's) underneath.
    explicit ScaledMarksStyle(const QString& key) : QProxyStyle(key) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};
