// The General settings page as the store of its values: the data folder, the music-folder
// and exclusion lists (Jukovant.jvdirs and Jukovant.jvexs in the data folder), the album sort
// order, hiding the genre list, ReplayGain and its multiplier, tag comments, debug logging,
// starting the program at login and playing the last song on at start. The object lives for
// the whole run and reads everything when it is built; its window, when one is open, is
// reached through a PageWindow. The values are public, as the settings sheet and the page's
// window read and set them directly.
// User-interface thread only.
#pragma once

#include "config/FolderChooser.h"
#include "config/PageWindow.h"
#include "config/PlayerCallbacks.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/WinTypes.h"

class KVMap;

class CConfigFiles {
public:
    // callbacks may be null; its slots 2 and 7 are used when set. Reads the registry and the
    // folder lists; on the first start it picks the data folder and writes DbLocation.
    explicit CConfigFiles(PlayerCallbacks* callbacks);
    CConfigFiles(const CConfigFiles&) = delete;
    CConfigFiles& operator=(const CConfigFiles&) = delete;

    int getAlbumSortAlpha() const { return m_albumSortAlpha; }
    // The multiplier text's number; the default's when the text is no number in range.
    double getReplayGainMultiplier() const;
    // The two lists, sorted; those of another data folder when dbLocation is not empty. FALSE
    // when a list's file is there but could not be read (the user was told): the lists are
    // then not the user's whole choice.
    bool getFolders(CStringArray& folders, CStringArray& excludes, const CString& dbLocation);
    void addFolders(const CStringArray& folders);
    void addExcludes(const CStringArray& paths);
    // Drops every folder that folders holds, in whatever order it holds them.
    void removeFolders(const CStringArray& folders);
    // "DbLocation", "RunAtStartup", "HideGenre" and "AlbumSort", in that order.
    void getSettings(KVMap& settings);

    void ReadReg();
    void ReadFolders();
    void WriteFolders();
    // Stores every value in the registry, the list files and the autostart entry.
    void StoreReg();
    // Stores only the values that differ from what this program last read from the store or
    // wrote there, so that a value another instance saved meanwhile survives unless the user
    // changed it here too. A write that fails is told in one box.
    void storeChanges();
    // Creates or deletes the autostart entry as m_runAtStartup says; failures are shown.
    void setRunAtStartup();

    // The sheet's showing of the page and its OK, Apply and Cancel. OK and Apply store the
    // changes (storeChanges); Cancel takes the values back and writes nothing the user did
    // not change.
    BOOL OnInitDialog();
    void OnOK();
    BOOL OnApply();
    void OnCancel();
    // Lets the user choose another data folder; it must hold skins/JVClassic/SkinDef.jvsd
    // unless a separate skins folder (SkinsDir) is set.
    void OnEditDataLocation(FolderChooser& chooser);

    // The open window or null; not owned.
    void setWindow(PageWindow* window) { m_window = window; }
    BOOL isModified() const { return m_modified; }

    PlayerCallbacks* m_callbacks = nullptr;
    CString m_dbLocation;        // the data folder in force
    CString m_storedDbLocation;  // as last read from or written to the registry
    CStringArray m_savedFolders;
    CStringArray m_folders;
    CStringArray m_savedExcludes;
    CStringArray m_excludes;
    int m_runAtStartup = 0;
    int m_savedRunAtStartup = 0;
    int m_albumSortAlpha = 1;
    int m_dbLocationChanged = 0;
    int m_savedAlbumSortAlpha = 1;
    int m_sortOrGenreChanged = 0;
    // The saved copies are what Cancel returns to: the values as last read or stored.
    int m_hideGenre = 0;
    int m_savedHideGenre = 0;
    int m_replayGain = 0;
    int m_savedReplayGain = 0;
    int m_logging = 1;
    int m_savedLogging = 1;
    int m_displayComments = 0;
    int m_savedDisplayComments = 0;
    CString m_replayGainMultiplier = "2.0";
    CString m_savedReplayGainMultiplier = "2.0";
    // 1 plays the song of the last run on at start; 0 opens it and waits for Play.
    int m_resumePlaying = 0;
    int m_savedResumePlaying = 0;

private:
    // The registry values as this program last read them or wrote them.
    struct StoredValues {
        CString dbLocation;
        int hideGenre = 0;
        int replayGain = 0;
        int displayComments = 0;
        CString replayGainMultiplier;
        int runAtStartup = 0;
        int albumSortAlpha = 1;
        int logging = 1;
        int resumePlaying = 0;
    };

    // confirming is false for the store of Cancel, which only writes back what was in force;
    // everything writes each value, else only those that differ from m_inStore.
    void storeValues(bool confirming, bool everything);
    void storeLists(bool everything);
    void rememberStored();
    // Reads one list file. A file that is there but cannot be read whole is reported and set
    // aside, or, when that fails, kept from every later write; the list then stays empty.
    void readList(CStringArray& list, const CString& path, const char* description, BOOL& keepFile);
    void writeList(CStringArray& list, const CString& path, BOOL keepFile);
    CString listPath(const char* name) const;
    void showValues();

    PageWindow* m_window = nullptr;
    BOOL m_modified = FALSE;
    // Values read at construction: turning ReplayGain on against it sets the volume, and a
    // change of HideGenre against it marks the sort order or genre list as changed.
    int m_replayGainAtStart = 0;
    int m_hideGenreAtStart = 0;
    // A damaged list file that could not be set aside is never overwritten.
    BOOL m_keepFoldersFile = FALSE;
    BOOL m_keepExcludesFile = FALSE;
    StoredValues m_inStore;
};
