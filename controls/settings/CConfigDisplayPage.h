// The window of the Display settings page: the skin box with Restore, the text and background
// colours, bold, size and face of the three fonts, the 3-D edges and their colours, the margin,
// the main window's text size, and a live sample over the skin's library background. The
// values live in the CConfigDisplay store, which outlives every window; this object is the
// store's PageWindow while its window is open. User-interface thread only.
#pragma once

#include <QStringList>
#include <QWidget>
#include <array>

#include "config/PageWindow.h"
#include "controls/settings/SheetPage.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CColorButton;
class CConfigDisplay;
class CFontCombo;
class CSkinLabel;
class CSkinListBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class CConfigDisplayPage : public SheetPage, public PageWindow {
public:
    // The font rows, top to bottom as the page shows them.
    enum FontRow { ColHdrRow, NormalRow, StatusRow, kFontRows };
    static constexpr int kMinSize = 5;
    static constexpr int kMaxSize = 39;
    static constexpr int kMinMargin = 1;
    static constexpr int kMaxMargin = 39;

    explicit CConfigDisplayPage(CConfigDisplay& store);
    ~CConfigDisplayPage() override;

    QString pageTitle() const override { return "Display"; }
    QWidget* createWindow(QWidget* parent) override;
    void windowDestroyed() override;
    bool onApply() override;
    // Goes back to the skin in force when the page was opened, and drops the edits.
    void onCancel() override;

    void valuesToControls() override;
    void controlsToValues() override;

    // The size entry a font height selects: the first entry, searching from the second and
    // wrapping round, that begins with the digits of |height|; current when none does.
    static int sizeEntryFor(const QStringList& entries, int height, int current);
    static bool isBold(const LOGFONT& font) { return font.lfWeight > 699; }
    // The height a size text gives: minus its leading number; keep when it has none.
    static LONG heightFromText(const QString& text, LONG keep);

    // The page's commands, as its controls run them.
    void selectSkin(const QString& name);
    void restore();
    // A colour was picked or a font box got the focus: the sample follows, Apply lights.
    void sampleChanged();

    QWidget* window() const { return window_; }
    QComboBox* skinBox() const { return skins_; }
    QComboBox* marginBox() const { return margin_; }
    QComboBox* textScaleBox() const { return textScale_; }
    CColorButton* textButton(int row) const { return text_[row]; }
    CColorButton* backButton(int row) const { return back_[row]; }
    CColorButton* edgeButton(int group, int edge) const { return edges_[group * 4 + edge]; }
    QCheckBox* boldBox(FontRow row) const { return bold_[row]; }
    QComboBox* sizeBox(FontRow row) const { return size_[row]; }
    CFontCombo* faceBox(FontRow row) const { return face_[row]; }
    QCheckBox* edgesOnBox(int group) const { return edgesOn_[group]; }
    CSkinLabel* columnSample() const { return colHdrSample_; }
    CSkinLabel* statusSample() const { return statusSample_; }
    CSkinListBox* listSample() const { return listSample_; }
    QWidget* sampleArea() const { return sampleArea_; }

    // The faces the face boxes list; the installed ones when empty (tests set a few).
    static QStringList testFaces;

private:
    static constexpr int kColourRows = 5;
    LOGFONT* fontOf(FontRow row, bool sample) const;
    void colorsToPickers();
    void colorsFromPickers();
    void fontsToControls();
    void fontsFromControls(bool sample);
    void enable3dPickers();
    void fillSkins();
    void fillSample();
    void changed();
    void selectSkinName();
    QWidget* buildColours(QWidget* parent);
    QWidget* buildSample(QWidget* parent);

    CConfigDisplay& store_;
    QWidget* window_ = nullptr;
    QComboBox* skins_ = nullptr;
    QComboBox* margin_ = nullptr;
    QComboBox* textScale_ = nullptr;
    std::array<CColorButton*, kColourRows> text_{};
    std::array<CColorButton*, kColourRows> back_{};
    std::array<CColorButton*, 12> edges_{};
    std::array<QCheckBox*, 3> edgesOn_{};
    std::array<QCheckBox*, kFontRows> bold_{};
    std::array<QComboBox*, kFontRows> size_{};
    std::array<CFontCombo*, kFontRows> face_{};
    QWidget* sampleArea_ = nullptr;
    CSkinLabel* colHdrSample_ = nullptr;
    CSkinLabel* statusSample_ = nullptr;
    CSkinListBox* listSample_ = nullptr;
    bool filling_ = false;
    CString skinAtOpen_;
};
