// The window of the General settings page: the music-folder and exclusion lists with Add,
// Remove and Clear through the folder chooser, the data folder with Edit, the sort order and
// the switches, the last of them whether the song of the last run plays on at start. The
// values live in the CConfigFiles store, which outlives every window; this object is the
// store's PageWindow while its window is open. User-interface thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "config/FolderChooser.h"
#include "config/PageWindow.h"
#include "controls/settings/SheetPage.h"

class CConfigFiles;
class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class CConfigFilesPage : public SheetPage, public PageWindow {
public:
    using ChooserFactory = std::function<std::unique_ptr<FolderChooser>(QWidget* parent)>;

    // chooser makes the folder chooser of Add and Edit; null uses the program's dialog, which
    // keeps its drive cache in the data folder.
    CConfigFilesPage(CConfigFiles& store, ChooserFactory chooser = nullptr);
    ~CConfigFilesPage() override;

    QString pageTitle() const override { return "General"; }
    QWidget* createWindow(QWidget* parent) override;
    void windowDestroyed() override;
    bool onApply() override;
    void onCancel() override;

    void valuesToControls() override;
    void controlsToValues() override;

    // The page's commands, as its buttons run them.
    void addFolders();
    void addExcludes();
    void removeFolder();
    void removeExclude();
    void clearFolders();
    void clearExcludes();
    void editDataLocation();

    // The controls, for the tests; null while no window is open.
    QWidget* window() const { return window_; }
    QListWidget* folderList() const { return folders_; }
    QListWidget* excludeList() const { return excludes_; }
    QLabel* locationLabel() const { return location_; }
    QLabel* locationProblem() const { return locationProblem_; }
    QPushButton* removeFolderButton() const { return removeFolder_; }
    QPushButton* clearFolderButton() const { return clearFolder_; }
    QPushButton* removeExcludeButton() const { return removeExclude_; }
    QPushButton* clearExcludeButton() const { return clearExclude_; }
    QCheckBox* replayGainBox() const { return replayGain_; }
    QLineEdit* multiplierEdit() const { return multiplier_; }
    QCheckBox* loggingBox() const { return logging_; }
    QCheckBox* hideGenreBox() const { return hideGenre_; }
    QCheckBox* runAtStartupBox() const { return runAtStartup_; }
    QCheckBox* commentsBox() const { return comments_; }
    QCheckBox* resumePlayingBox() const { return resumePlaying_; }
    QRadioButton* alphaButton() const { return alpha_; }
    QRadioButton* dateButton() const { return date_; }

private:
    // The Add, Remove and Clear of a list of folders.
    struct ListActions {
        void (CConfigFilesPage::*add)();
        void (CConfigFilesPage::*removeOne)();
        void (CConfigFilesPage::*clearAll)();
    };
    // The parts of the page's window, top to bottom.
    void addListGroup(QVBoxLayout* layout, const char* title, QListWidget*& list,
                      QPushButton*& remove, QPushButton*& clear, const ListActions& actions);
    QWidget* makeLocationGroup();
    QLayout* makeSwitches();
    void connectSwitches();
    void addTo(bool folders);
    void removeFrom(bool folders);
    void clear(bool folders);
    void updateButtons();
    void showLocationProblem();
    void markModified();
    std::unique_ptr<FolderChooser> makeChooser();

    CConfigFiles& store_;
    ChooserFactory chooser_;
    QWidget* window_ = nullptr;
    QListWidget* folders_ = nullptr;
    QListWidget* excludes_ = nullptr;
    QPushButton* removeFolder_ = nullptr;
    QPushButton* clearFolder_ = nullptr;
    QPushButton* removeExclude_ = nullptr;
    QPushButton* clearExclude_ = nullptr;
    QLabel* location_ = nullptr;
    QLabel* locationProblem_ = nullptr;
    QRadioButton* date_ = nullptr;
    QRadioButton* alpha_ = nullptr;
    QCheckBox* hideGenre_ = nullptr;
    QCheckBox* runAtStartup_ = nullptr;
    QCheckBox* comments_ = nullptr;
    QCheckBox* logging_ = nullptr;
    QCheckBox* replayGain_ = nullptr;
    QLineEdit* multiplier_ = nullptr;
    QCheckBox* resumePlaying_ = nullptr;
    bool filling_ = false;
};
