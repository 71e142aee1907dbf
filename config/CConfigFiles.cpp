/*
 * Holds the general settings and the two path lists, music folders and excludes, and carries them
 * between the settings store, the list files in the data folder and the page. The working members
 * are what the page edits; the m_saved copies are what Cancel returns to, m_inStore is what the
 * store is known to hold, and the AtStart copies keep the values first read. ReadReg fills all of
 * them, and both OnOK and OnCancel end in storeValues, which writes what differs from m_inStore.
 * The list files are found through m_dbLocation, so that member must be right before any list is
 * read or written.
 */
#include "config/CConfigFiles.h"

#include <algorithm>

#include "config/AutostartEntry.h"
#include "platform/AtomicFile.h"
#include "platform/CArchive.h"
#include "platform/Paths.h"
#include "util/AppMessageBox.h"
#include "util/FileUtil.h"
#include "util/KVMap.h"
#include "util/Logger.h"
#include "util/NumberText.h"
#include "util/SettingRanges.h"
#include "util/Settings.h"
#include "util/SettingsAlert.h"
#include "util/SettingsNames.h"
#include "util/String.h"

namespace {

// The old registry form of the folder list held at most Dir_00 to Dir_99.
constexpr int kOldFolderValues = 100;

CString oldFolderValueName(int i) {
    CString name;
    // Two digits with a leading zero: 7 gives the prefix followed by _07.
    name.Format("%s_%02d", settings::kOldFolderPrefix, i);
    return name;
}

void tell(const CString& text) {
    AppMessageBox("", text, TRUE, FALSE, 0);
}

// Compares position by position, so the same entries in another order count as different.
bool sameEntries(const CStringArray& a, const CStringArray& b) {
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Writes value under name unless only changes are wanted and it equals stored; stored follows
// a write that worked.
template <typename Value, typename Write>
void putValue(bool everything, const Value& value, Value& stored, Write write) {
    if (!everything && value == stored)
        return;
    // After a failed write stored keeps its old value, so the difference remains and the next
    // store tries again.
    if (write(value))
        stored = value;
}

}  // namespace

CConfigFiles::CConfigFiles(PlayerCallbacks* callbacks) : m_callbacks(callbacks) {
    ReadReg();
}

double CConfigFiles::getReplayGainMultiplier() const {
    // The text as the page left it, which may be anything typed.
    const CString text =
        SettingRanges::checked(settings::kReplayGainMultiplier, m_replayGainMultiplier,
                               settings::kReplayGainMultiplierDefault);
    // The fallback of 0 applies when even the checked text gives no number.
    return SettingRanges::number(text).value_or(0);
}

// Uses the working folder rather than m_storedDbLocation, which is what lets getFolders and
// OnEditDataLocation read the lists of another folder.
CString CConfigFiles::listPath(const char* name) const {
    return m_dbLocation + "/" + name;
}

void CConfigFiles::showValues() {
    if (m_window)
        m_window->valuesToControls();
}

void CConfigFiles::ReadReg() {
    Settings reg;
    const CString dbLocation = reg.readText(settings::kDbLocation, settings::kDbLocationDefault);
    // The working value and the one Cancel returns to start out equal; the same pairing is used
    // for the settings below.
    m_hideGenre = m_savedHideGenre =
        reg.readFlag(settings::kHideGenre, settings::kHideGenreDefault) ? 1 : 0;
    m_replayGain = m_savedReplayGain =
        reg.readFlag(settings::kReplayGain, settings::kReplayGainDefault) ? 1 : 0;
    m_displayComments = m_savedDisplayComments =
        reg.readFlag(settings::kDisplayComments, settings::kDisplayCommentsDefault) ? 1 : 0;
    m_replayGainMultiplier = m_savedReplayGainMultiplier =
        reg.readText(settings::kReplayGainMultiplier, settings::kReplayGainMultiplierDefault);
    m_resumePlaying = m_savedResumePlaying =
        reg.readFlag(settings::kResumePlaying, settings::kResumePlayingDefault) ? 1 : 0;
    // Kept apart from the saved copies, which move with each store: storeValues uses the first to
    // see replay gain being switched on, OnOK the second to see a changed genre setting.
    m_replayGainAtStart = m_replayGain;
    m_hideGenreAtStart = m_hideGenre;

    if (!dbLocation.IsEmpty()) {
        m_storedDbLocation = m_dbLocation = dbLocation;
    } else {
        // First start: the data folder of this system's layout, created and remembered.
        const CString folder = platform::defaultDataDir();
        // A failure is only logged; the folder is still taken as the data folder and stored.
        if (!platform::makeFolders(folder))
            logger.write("Cannot create the data folder", folder);
        m_storedDbLocation = folder;
        reg.writeText(settings::kDbLocation, folder);
        if (m_callbacks && m_callbacks->setDbLocation)
            m_callbacks->setDbLocation(folder);
        m_dbLocation = folder;
    }
    // Only now is m_dbLocation set on both paths, and the list files are looked up in it.
    ReadFolders();
    m_runAtStartup = m_savedRunAtStartup =
        static_cast<int>(reg.readNumber(settings::kRunAtStartup, settings::kRunAtStartupDefault));
    m_albumSortAlpha = m_savedAlbumSortAlpha =
        reg.readFlag(settings::kAlbumSort, settings::kAlbumSortDefault) ? 1 : 0;
    m_logging = m_savedLogging =
        static_cast<int>(reg.readNumber(settings::kLogging, settings::kLoggingDefault));
    // Comes last because it copies the working members, which must all have been read by then.
    rememberStored();
}

void CConfigFiles::rememberStored() {
    // The stored folder, not the working one, which may be a choice the user has not confirmed
    // yet.
    m_inStore.dbLocation = m_storedDbLocation;
    m_inStore.hideGenre = m_hideGenre;
    m_inStore.replayGain = m_replayGain;
    m_inStore.displayComments = m_displayComments;
    m_inStore.replayGainMultiplier = m_replayGainMultiplier;
    m_inStore.runAtStartup = m_runAtStartup;
    m_inStore.albumSortAlpha = m_albumSortAlpha;
    m_inStore.logging = m_logging;
    m_inStore.resumePlaying = m_resumePlaying;
}

void CConfigFiles::readList(CStringArray& list, const CString& path, const char* description,
                            BOOL& keepFile) {
    keepFile = FALSE;
    const int result = String::CStringArrayFromFile(list, path);
    // A result of 1 is a list read whole. With -1 the file could not be opened, which is normal
    // when there is none yet: the list stays empty and nobody is told.
    if (result == 1 || (result == -1 && !FileUtil::Exists(path)))
        return;
    // The file is there but cannot be read whole: keep it out of the way of the next write,
    // so that what it holds is never overwritten by an empty list.
    CString text = CString("The ") + description + " in\r\n" + path + "\r\n" +
                   (result == 0 ? "is damaged and cannot be read. " : "cannot be opened. ");
    const CString aside = path + ".damaged";
    // Only a damaged file (0) is moved away, which frees its name for a new list. One that cannot
    // be opened, or cannot be moved, stays and sets keepFile, which makes writeList leave it
    // alone.
    if (result == 0 && FileUtil::Move(path, aside) == 0) {
        text += "It was kept as\r\n" + aside + "\r\n";
    } else {
        keepFile = TRUE;
        text += "It is left as it is and will not be changed.\r\n";
    }
    text += "Add the lost entries again in Settings/General.";
    AppMessageBox("Error", text, TRUE, FALSE, 0);
}

void CConfigFiles::writeList(CStringArray& list, const CString& path, BOOL keepFile) {
    if (keepFile) {
        logger.write("Not written, the damaged file is kept:", path);
        return;
    }
    CString error;
    // The list is encoded in full before the file is touched. A failure goes to SettingsAlert, so
    // that a Batch open in the caller can gather it with others.
    if (!platform::writeFileAtomically(path, CArchive::Encode(list), &error))
        SettingsAlert::writeFailed(path, error);
}

void CConfigFiles::ReadFolders() {
    ScopeTrace trace("ReadFolders()");
    // The lists and their saved copies are emptied before reading, so edits that were not written
    // are dropped. OnCancel depends on this.
    m_folders.RemoveAll();
    m_excludes.RemoveAll();
    m_savedFolders.RemoveAll();
    m_savedExcludes.RemoveAll();
    readList(m_folders, listPath("Jukovant.jvdirs"), "list of music folders", m_keepFoldersFile);
    readList(m_excludes, listPath("Jukovant.jvexs"), "list of excluded files and folders",
             m_keepExcludesFile);

    // The old registry form is consulted only when the list file gave no folders.
    if (m_folders.GetSize() == 0) {
        Settings reg;
        // The range keeps the count within the old form's 100 values.
        const DWORD count = reg.readNumber(settings::kNumDirs, settings::kNumDirsDefault);
        if (reg.holds(settings::kNumDirs))
            reg.remove(settings::kNumDirs);
        // A count of 250 would be cut to 100, the number of value names the old form has.
        const int n = static_cast<int>(std::min<DWORD>(count, kOldFolderValues));
        for (int i = 0; i < n; ++i) {
            const CString folder = reg.readText(oldFolderValueName(i), settings::kOldFolderDefault);
            // Gaps in the numbering are skipped, so the list can end up shorter than the count.
            if (!folder.IsEmpty())
                m_folders.Add(folder);
        }
        if (m_folders.GetSize() > 0)
            WriteFolders();
        // Only the old values there are removed: the start reads the folders three times,
        // and a hundred removals each read the store file again under its lock.
        for (int i = 0; i < kOldFolderValues; ++i) {
            const CString name = oldFolderValueName(i);
            if (reg.holds(name))
                reg.remove(name);
        }
    }
    // With equal copies storeLists sees no change until an entry is edited.
    String::copyArray(m_savedFolders, m_folders);
    String::copyArray(m_savedExcludes, m_excludes);
    showValues();
}

void CConfigFiles::WriteFolders() {
    ScopeTrace trace("WriteFolders()");
    // The lists are reduced before writing, so the files, the members and the saved copies all
    // hold the same entries.
    FileUtil::RemoveSubDirs(m_folders);
    FileUtil::RemoveSubDirs(m_excludes);
    writeList(m_folders, listPath("Jukovant.jvdirs"), m_keepFoldersFile);
    writeList(m_excludes, listPath("Jukovant.jvexs"), m_keepExcludesFile);
    String::copyArray(m_savedFolders, m_folders);
    String::copyArray(m_savedExcludes, m_excludes);
}

bool CConfigFiles::getFolders(CStringArray& folders, CStringArray& excludes,
                              const CString& dbLocation) {
    folders.RemoveAll();
    excludes.RemoveAll();
    // For another data folder the members themselves are borrowed: m_dbLocation is switched, the
    // lists are read, and afterwards the own folder and its lists are read back. Edits to the
    // lists that were not yet written are lost on the way.
    const CString own = m_dbLocation;
    if (!dbLocation.IsEmpty()) {
        m_dbLocation = dbLocation;
        ReadFolders();
    }
    folders.Append(m_folders);
    excludes.Append(m_excludes);
    // Taken before the own lists are read back, because ReadFolders sets both flags anew and the
    // answer would then describe the wrong folder.
    const bool whole = !m_keepFoldersFile && !m_keepExcludesFile;
    if (!dbLocation.IsEmpty()) {
        m_dbLocation = own;
        ReadFolders();
    }
    // Only the caller's copies are sorted; the members keep their order.
    String::sortArray(folders);
    String::sortArray(excludes);
    return whole;
}

void CConfigFiles::addFolders(const CStringArray& folders) {
    m_folders.Append(folders);
    FileUtil::RemoveSubDirs(m_folders);
    // Written at once, without waiting for OK. WriteFolders also writes the other list and renews
    // the saved copies, so Cancel does not take the addition back.
    WriteFolders();
}

void CConfigFiles::addExcludes(const CStringArray& paths) {
    m_excludes.Append(paths);
    FileUtil::RemoveSubDirs(m_excludes);
    WriteFolders();
}

void CConfigFiles::removeFolders(const CStringArray& folders) {
    // The lookup below is a binary search; the caller's paths come in any order (the folder
    // chooser gives them in tree order).
    CStringArray sorted;
    String::copyArray(sorted, folders);
    String::sortArray(sorted);
    CStringArray kept;
    // The list is rebuilt from a copy, which keeps the order of the remaining folders. Paths that
    // are not in the list have no effect.
    String::copyArray(kept, m_folders);
    m_folders.RemoveAll();
    for (int i = 0; i < kept.GetSize(); ++i) {
        if (!String::CStringArrayContains(sorted, kept[i]))
            m_folders.Add(kept[i]);
    }
    WriteFolders();
}

void CConfigFiles::getSettings(KVMap& settings) {
    // These are the working values, so a change that is not stored yet is included.
    settings.set(settings::kDbLocation, m_dbLocation);
    settings.set(settings::kRunAtStartup,
                 ULongToString(static_cast<unsigned long>(m_runAtStartup)));
    settings.set(settings::kHideGenre, IntToString(m_hideGenre));
    settings.set(settings::kAlbumSort, IntToString(m_albumSortAlpha));
}

void CConfigFiles::StoreReg() {
    SettingsAlert::Batch batch;
    // Writes each value whether or not it has changed, unlike storeChanges.
    storeValues(true, true);
}

void CConfigFiles::storeChanges() {
    SettingsAlert::Batch batch;
    // Values that were not changed here are left out, so something written to the store by others
    // since the last read is not overwritten with an old value.
    storeValues(true, false);
}

void CConfigFiles::storeLists(bool everything) {
    // Reduced before the comparison, so a list that shrinks here counts as changed and is written.
    FileUtil::RemoveSubDirs(m_folders);
    FileUtil::RemoveSubDirs(m_excludes);
    if (everything || !sameEntries(m_folders, m_savedFolders))
        writeList(m_folders, listPath("Jukovant.jvdirs"), m_keepFoldersFile);
    if (everything || !sameEntries(m_excludes, m_savedExcludes))
        writeList(m_excludes, listPath("Jukovant.jvexs"), m_keepExcludesFile);
    String::copyArray(m_savedFolders, m_folders);
    String::copyArray(m_savedExcludes, m_excludes);
}

// confirming is true for OK and false for Cancel, which must not touch the volume. everything
// writes all values instead of only those that differ from m_inStore.
void CConfigFiles::storeValues(bool confirming, bool everything) {
    if (m_window)
        m_window->controlsToValues();
    Settings reg;
    // Each call makes a writer bound to one value name, in the form putValue expects. The writers
    // refer to the local reg and must not outlive this function.
    const auto dword = [&reg](const char* name) {
        return [&reg, name](int value) { return reg.writeNumber(name, static_cast<DWORD>(value)); };
    };
    const auto text = [&reg](const char* name) {
        return [&reg, name](const CString& value) { return reg.writeText(name, value); };
    };
    // From here on the chosen folder is the accepted one. OnCancel puts m_dbLocation back first,
    // so on that path nothing changes here.
    m_storedDbLocation = m_dbLocation;
    storeLists(everything);
    putValue(everything, m_storedDbLocation, m_inStore.dbLocation, text(settings::kDbLocation));

    // Brought to 0 or 1 before the comparison, as a control's 2 would otherwise look like a change
    // against a stored 1. The other flags treated this way follow the same rule.
    m_hideGenre = m_hideGenre ? 1 : 0;
    putValue(everything, m_hideGenre, m_inStore.hideGenre, dword(settings::kHideGenre));
    m_replayGain = m_replayGain ? 1 : 0;
    putValue(everything, m_replayGain, m_inStore.replayGain, dword(settings::kReplayGain));
    // The volume is set when replay gain is on now but was off when the settings were first read.
    if (confirming && m_replayGain && !m_replayGainAtStart)
        reg.writeNumber(settings::kVolume, 75);
    m_displayComments = m_displayComments ? 1 : 0;
    putValue(everything, m_displayComments, m_inStore.displayComments,
             dword(settings::kDisplayComments));
    putValue(everything, m_replayGainMultiplier, m_inStore.replayGainMultiplier,
             text(settings::kReplayGainMultiplier));

    m_runAtStartup = m_runAtStartup ? 1 : 0;
    // The autostart entry follows the setting, also when the registry cannot keep it.
    const bool startupChanged = everything || m_runAtStartup != m_inStore.runAtStartup;
    // startupChanged had to be worked out before this call, which brings m_inStore level with the
    // setting and would hide the change.
    putValue(everything, m_runAtStartup, m_inStore.runAtStartup, dword(settings::kRunAtStartup));
    m_savedRunAtStartup = m_runAtStartup;
    if (startupChanged)
        setRunAtStartup();

    putValue(everything, m_albumSortAlpha, m_inStore.albumSortAlpha, dword(settings::kAlbumSort));
    putValue(everything, m_logging, m_inStore.logging, dword(settings::kLogging));
    m_resumePlaying = m_resumePlaying ? 1 : 0;
    putValue(everything, m_resumePlaying, m_inStore.resumePlaying, dword(settings::kResumePlaying));

    // What is stored now is what a later Cancel returns to.
    m_savedHideGenre = m_hideGenre;
    // The album sort is absent from these copies: OnOK still has to compare it with its saved
    // value after the store.
    m_savedReplayGain = m_replayGain;
    m_savedDisplayComments = m_displayComments;
    m_savedLogging = m_logging;
    m_savedReplayGainMultiplier = m_replayGainMultiplier;
    m_savedResumePlaying = m_resumePlaying;
}

// Brings the autostart entry in line with m_runAtStartup. A failure is told to the user, but the
// setting itself stays as it is.
void CConfigFiles::setRunAtStartup() {
    if (!m_runAtStartup) {
        AutostartEntry::remove();
        return;
    }
    // Both paths are tested before anything is written, so each failure gets its own message.
    const CString program = platform::executablePath();
    if (program.IsEmpty()) {
        tell("GetModuleFileName failed!");
        return;
    }
    if (AutostartEntry::path().IsEmpty()) {
        tell("Cannot get special folder path");
        return;
    }
    CString error;
    if (!AutostartEntry::write(program, platform::executableDir(), error)) {
        logger.write("Cannot write", AutostartEntry::path() + ":", error);
        tell("Save failed!");
    }
}

BOOL CConfigFiles::OnInitDialog() {
    // A folder chosen but never stored does not carry over into a newly opened page.
    m_dbLocation = m_storedDbLocation;
    m_savedRunAtStartup = m_runAtStartup ? 1 : 0;
    // Renewed at each opening, because storeValues does not update this copy and OnOK measures the
    // change of sort order against it.
    m_savedAlbumSortAlpha = m_albumSortAlpha ? 1 : 0;
    m_dbLocationChanged = 0;
    showValues();
    return TRUE;
}

void CConfigFiles::OnOK() {
    // Everything is stored before reinit is called, so the callback finds the new data folder in
    // the settings.
    storeChanges();
    m_modified = FALSE;
    if (m_dbLocationChanged && m_callbacks && m_callbacks->reinit)
        m_callbacks->reinit();
    // The sort order is compared with its value when the page opened, the genre setting with the
    // one first read.
    if (m_albumSortAlpha != m_savedAlbumSortAlpha || m_hideGenre != m_hideGenreAtStart)
        m_sortOrGenreChanged = 1;
    showValues();
}

BOOL CConfigFiles::OnApply() {
    // One store: a second one would try a failed write again and tell it twice.
    OnOK();
    return TRUE;
}

void CConfigFiles::OnCancel() {
    // A folder chosen with Edit was handed to the music library at once: hand it the folder
    // in force again, so that the library and the settings agree after Cancel.
    const bool libraryMoved = m_dbLocation != m_storedDbLocation;
    m_dbLocation = m_storedDbLocation;
    if (libraryMoved && m_callbacks && m_callbacks->setDbLocation)
        m_callbacks->setDbLocation(m_storedDbLocation);
    // Must follow the return to the stored folder, since the lists are read from m_dbLocation.
    ReadFolders();
    m_albumSortAlpha = m_savedAlbumSortAlpha;
    m_runAtStartup = m_savedRunAtStartup;
    m_hideGenre = m_savedHideGenre;
    m_logging = m_savedLogging;
    m_replayGain = m_savedReplayGain;
    m_displayComments = m_savedDisplayComments;
    m_replayGainMultiplier = m_savedReplayGainMultiplier;
    m_resumePlaying = m_savedResumePlaying;
    // Needed before the store: storeValues begins by copying the controls into the members, and
    // controls still showing the cancelled edits would bring them back.
    showValues();
    {
        SettingsAlert::Batch batch;
        // Writes only where a restored value differs from m_inStore, for example after an earlier
        // write that failed; otherwise the store is left alone.
        storeValues(false, false);
    }
    showValues();
}

void CConfigFiles::OnEditDataLocation(FolderChooser& chooser) {
    // No separate skins folder when the value is missing (the display settings take the data
    // folder's own skins folder instead).
    const bool separateSkins = Settings::text(settings::kSkinsDir, "").GetLength() > 1;
    // Starting at the parent shows the present data folder among its neighbours.
    chooser.setStartFolder(FileUtil::ParentDir(m_dbLocation));
    chooser.setShowFiles(FALSE);
    chooser.setTitle("Set location of Jukovant files");
    chooser.setPrompt("... where Jukovant's files, playlists, skins reside");
    CString accepted;
    // The chooser comes back with a new prompt after an unsuitable folder, until one is accepted,
    // nothing is selected or the dialog is cancelled.
    while (accepted.IsEmpty() && chooser.DoModal() == IDOK) {
        CStringList selection;
        chooser.getSelection(selection);
        const CString folder = selection.IsEmpty() ? CString() : selection.GetHead();
        if (folder.IsEmpty())
            break;  // nothing chosen: the data folder stays
        // With a skins folder of its own the program does not need skins in the data folder, so
        // any folder will do. Otherwise the folder must hold the JVClassic definition.
        if (separateSkins || FileUtil::Exists(folder + "/skins/JVClassic/SkinDef.jvsd"))
            accepted = folder;
        else
            chooser.setPrompt("You must select a folder with Jukovant skins.");
    }
    if (accepted.IsEmpty())
        return;
    // The callback hears of the folder at once, before OK; OnCancel calls it again with the stored
    // one to undo this.
    if (m_callbacks && m_callbacks->setDbLocation)
        m_callbacks->setDbLocation(accepted);
    m_dbLocation = accepted;
    m_modified = TRUE;
    m_dbLocationChanged = 1;
    // Shows the lists of the new folder in place of the old ones. m_storedDbLocation keeps the old
    // folder until storeValues runs.
    ReadFolders();
}
