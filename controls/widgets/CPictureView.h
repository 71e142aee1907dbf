// The album-art view: shows one picture, loaded from a file or from bytes, scaled into its
// client area by its PictureLoader. A failed load shows nothing (the parent shows through)
// until the next load; paintBackground fills the area with the background colour instead.
//
// User-interface thread only.
#pragma once

#include <QWidget>
#include <memory>

#include "controls/window/PictureLoader.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CPictureView : public QWidget {
    Q_OBJECT

public:
    explicit CPictureView(int mode, QWidget* parent = nullptr);
    ~CPictureView() override;

    // Both load, mark the view as showing a picture (also when the load failed, which then
    // draws nothing) and redraw at once. The result is the loader's: 1 when a picture loaded.
    int loadFile(const CString& path);
    // The bytes are copied; the caller keeps its buffer.
    int loadMemory(const void* data, int size);
    // A picture read already (shared, not copied); 1 unless it is null.
    int loadPicture(const QImage& picture);
    // Forgets the picture without redrawing.
    void clear();
    // Fills the client area with the background colour now and until the next load.
    void paintBackground();

    // Black unless an owner sets another.
    void setBackgroundColor(COLORREF colour) { backgroundColor = colour; }
    COLORREF getBackgroundColor() const { return backgroundColor; }

    int getHasPicture() const { return hasPicture; }
    PictureLoader& getLoader() { return *loader; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void redrawNow();
    // Marks the view as showing the picture just loaded and redraws it; gives back result.
    int shown(int result);

    std::unique_ptr<PictureLoader> loader;
    int hasPicture = 0;
    COLORREF backgroundColor = 0;
    bool showBackground_ = false;
};
