// Asks for the name under which the current playlist is saved, and saves it through the main
// window: OK hands the text exactly as typed (also when empty) to the save function and ends
// with IDOK; Cancel and Esc end with IDCANCEL and save nothing. The edit starts empty on every
// showing.
//
// The edit does not scroll sideways: typing (or pasting) stops once the text would no longer
// fit the box's width. A plain dialog without skin. User-interface thread only.
#pragma once

#include <QDialog>
#include <functional>

#include "platform/CString.h"

class QFontMetrics;
class QLineEdit;
class QPushButton;

// No Q_OBJECT: it declares no signals or slots, and the player library runs no moc.
class CPlaylistNameDlg : public QDialog {
public:
    // The main window's SavePlaylist(name).
    using SaveFunction = std::function<void(const CString& name)>;

    // The width of the edit in dialog units.
    static constexpr int kEditWidthDlu = 96;

    CPlaylistNameDlg(SaveFunction save, QWidget* parent = nullptr);
    ~CPlaylistNameDlg() override;

    const CString& name() const { return name_; }
    QLineEdit* edit() const { return edit_; }

    // Whether text drawn in metrics fits an edit whose text area is room pixels wide.
    static bool fitsWidth(const QFontMetrics& metrics, const QString& text, int room);
    // The pixels of the edit's width that text may take.
    int textRoom() const;

    void accept() override;
    void reject() override;

private:
    void OnOK();

    SaveFunction save_;
    CString name_;
    QLineEdit* edit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};
