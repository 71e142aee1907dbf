/*
 * Builds the filter text from bare extensions, then splits such a text at its bars into label and
 * pattern pairs for Qt.
 */
#include "player/commands/OpenFileFilter.h"

#include <QStringList>
#include <algorithm>

CString openFileFilter(std::vector<CString> extensions) {
    extensions.push_back("wav");
    std::sort(extensions.begin(), extensions.end(),
              [](const CString& a, const CString& b) { return a.str() < b.str(); });
    CString names;
    CString patterns;
    for (size_t i = 0; i < extensions.size(); i++) {
        names += (i ? "," : "") + extensions[i];
        patterns += CString(i ? ";" : "") + "*." + extensions[i];
    }
    // For "flac" alone this gives "flac,wav files{*.flac;*.wav}|*.flac;*.wav|All Files
    // {*.*}|*.*||".
    return names + " files{" + patterns + "}|" + patterns + "|All Files {*.*}|*.*||";
}

QString qtFileFilter(const CString& filter) {
    const QStringList parts = QString::fromUtf8(filter.c_str()).split('|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // The closing double bar leaves empty parts after the last pair; the first empty label
        // ends the loop.
        if (parts[i].isEmpty())
            break;
        QString label = parts[i];
        const qsizetype brace = label.indexOf('{');
        if (brace >= 0)
            label = label.left(brace);
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // In Qt the star alone also covers names without a dot.
        if (patterns == "*.*")
            patterns = "*";
        entries << label.trimmed() + " (" + patterns + ")";
    }
    return entries.join(";;");
}
