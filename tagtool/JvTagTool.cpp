#include "tagtool/JvTagTool.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/FileOpen.h"
#include "platform/FileView.h"
#include "platform/OutputFile.h"
#include "util/FExtension.h"

namespace {

// Fixed lines go through the standard output stream, one line and a flush at a time.
void line(const char* text) {
    std::cout << text << std::endl;
}

// The printf-style texts share standard output with the fixed lines; flushing both sides
// keeps the order in which they were written.
void printfOut(const char* format, const char* text) {
    std::cout.flush();
    std::printf(format, text);
    std::fflush(stdout);
}

void errorText(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

constexpr int kMinArtLength = 51;
// Far above any cover; a FLAC picture block holds less than this.
constexpr uint64_t kMaxPictureBytes = 16 << 20;

// What a read of a damaged file passed over, on standard error after what it read.
void sayDamage(const JVTag& tag) {
    if (!tag.damage.IsEmpty())
        errorText(tag.damage + "\n");
}

}  // namespace

const JvTagTool::OptionDef JvTagTool::optionTable[] = {
    {"k", "key, use with -v", &JvTagTool::optKey, 1},
    {"v", "val, use with -k to set key/val", &JvTagTool::optValue, 1},
    {"dt", "delete tag", &JvTagTool::optDeleteTag, 0},
    {"df", "delete tag field", &JvTagTool::optDeleteField, 1},
    {"c", "display comments only (COMM, COMMENTS, DESCRIPTION", &JvTagTool::optComments, 0},
    {"getart", "gets art from tag, writes to <file> (mp3/ogg)", &JvTagTool::optGetArt, 1},
    {"setart", "read from <file>, add to tag (mp3/ogg)", &JvTagTool::optSetArt, 1},
    {"help", "full help", &JvTagTool::optHelp, 0},
    {nullptr, nullptr, nullptr, 0},
};

const JvTagTool::OptionDef* JvTagTool::findOption(const char* argument) {
    if (argument[0] != '-')
        return nullptr;
    for (const OptionDef* row = optionTable; row->name; ++row) {
        if (std::strcmp(argument + 1, row->name) == 0)
            return row;
    }
    return nullptr;
}

void JvTagTool::usage() {
    line("jvtag [options] <file> # w/out options display tag info.  options:");
    for (const OptionDef* row = optionTable; row->name; ++row) {
        std::cout.flush();
        std::printf("     -%-6s %-7s # %s\n", row->name, row->takesValue ? "<value>" : "",
                    row->description);
        std::fflush(stdout);
    }
}

void JvTagTool::printHelp() {
    line("jvtag from Jukovant https://jukovant.example.net");
    line("Standalone command line tag editor/viewer. Feel free");
    line("to distribute jvtag.exe.");
    line("");
    line("usage:");
    usage();
    line("");
    line("Examples:");
    line("");
    line("Set Genre:");
    line("   jvtag -k TCON -v \"Texas Rock\" Fandango.mp3");
    line("   jvtag -k GENRE -v RockAndRollBaby Boogie.flac");
    line("Set Artist:");
    line("   jvtag -k WM/AlbumArtist -v RockAndRollBaby Boogie.wma");
    line("   jvtag -k ARTIST -v \"Rock Baby\" Boogie.ogg");
    line("   jvtag -k TPE1 -v \"XYZZY\" TwistyLittleMaze.mp3");
    line("");
    line("id3 keys converted to appropriate corresponding key when used on");
    line("ogg, flac, wma files. Example:");
    line("   jvtag -k TCON -v \"Classical\" Symphony.ogg");
    line("      is converted to");
    line("   jvtag -k GENRE -v \"Classical\" Symphony.ogg");
    line("");
    line("id3 keys supported: TCON,TPE1,TALB,TIT2,TRCK,TYER,COMM and the other");
    line("   text frames but TXXX and TLEN (TPE2,TCOM,TPOS,...)");
    line("ogg, flac, wma: anything goes");
    line("For wma's only type STRING fields are supported.");
}

void JvTagTool::applyPair(JVTag& tag) {
    if (currentKey.IsEmpty() || currentValue.IsEmpty())
        return;
    tag.setVal(currentKey, currentValue);
    writeNeeded = 1;
}

void JvTagTool::optKey(JVTag& tag, const char* value) {
    currentKey = tag.convertKey(value);
    applyPair(tag);
}

void JvTagTool::optValue(JVTag& tag, const char* value) {
    currentValue = value;
    applyPair(tag);
}

void JvTagTool::optDeleteTag(JVTag& tag, const char*) {
    tag.deleteWholeTag = 1;
    writeNeeded = 1;
}

void JvTagTool::optDeleteField(JVTag& tag, const char* value) {
    tag.deleteKeys.set(value, "1");
    writeNeeded = 1;
}

void JvTagTool::optComments(JVTag&, const char*) {
    commentsOnly = 1;
}

void JvTagTool::optGetArt(JVTag& tag, const char* value) {
    BYTE* picture = nullptr;
    int length = 0;
    const int found = tag.getArt(path, &picture, &length, "");
    std::unique_ptr<BYTE[]> owned(found ? picture : nullptr);
    if (found && length >= kMinArtLength) {
        // The user names this file: a new one gets the usual permissions, as an export does,
        // and a FIFO, a terminal or standard output is written in place, never replaced.
        const std::string_view bytes(reinterpret_cast<const char*>(picture),
                                     static_cast<size_t>(length));
        CString reason;
        if (!platform::writeOutputFile(value, bytes, reason)) {
            printfOut("unable to write %s\n", value);
            errorText(reason + "\n");
            artFailed = 1;
        }
        return;
    }
    printfOut("%s", "no art");
}

void JvTagTool::optSetArt(JVTag&, const char* value) {
    // Sized before it is read: a picture file of gigabytes is refused at once.
    platform::FileView file;
    std::string picture;
    CString refusal;
    if (!file.open(value)) {
        refusal = file.error();
    } else if (file.size() > kMaxPictureBytes) {
        refusal.Format("it holds %llu bytes, more than the 16 MiB a picture may have",
                       static_cast<unsigned long long>(file.size()));
    } else if (file.size() == 0) {
        refusal = "it is empty";
    } else {
        picture.resize(static_cast<size_t>(file.size()));
        if (file.readAt(0, picture.data(), picture.size()) != static_cast<ssize_t>(picture.size()))
            refusal = std::strerror(errno);
    }
    if (!refusal.IsEmpty()) {
        errorText(CString("can't read the picture ") + value + ": " + refusal + "\n");
        artFailed = 1;
        return;
    }
    // The picture goes into the file at once, through a record of its own, so that its
    // type never becomes a field of the record that a later write stores.
    JVTag art(path);
    art.set("mimetype", "image/" + FExtension(value).ext());
    BYTE* data = reinterpret_cast<BYTE*>(picture.data());
    int size = static_cast<int>(picture.size());
    if (!art.setArt(path, &data, &size)) {
        errorText("can't store the picture in " + path + ": " + art.lastError() + "\n");
        artFailed = 1;
    }
}

void JvTagTool::optHelp(JVTag&, const char*) {
    printHelp();
}

int JvTagTool::run(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 0;
    }
    if (std::strcmp(argv[1], "-help") == 0) {
        printHelp();
        return 0;
    }
    path = argv[argc - 1];
    // Without blocking: opening a FIFO for reading would wait for a writer.
    CString reason;
    if (!platform::canOpenForReading(path, reason)) {
        errorText("can't open " + path + "!\n" + reason + "\n");
        return 1;
    }

    // A file of another format (m4a, opus, wav, no extension) has no tags this tool can show
    // or write.
    if (!JVTag::getHandler(path)) {
        errorText(path + ": not a supported audio format\n");
        return 1;
    }

    if (argc == 2) {
        JVTag tag;
        // A file whose tags cannot be read is damaged or no audio file at all: say so rather
        // than show an empty tag.
        if (!tag.read(path, 0)) {
            errorText("can't read tags of " + path + "!\n" + tag.lastError() + "\n");
            return 1;
        }
        printfOut("%s", tag.getInfo(tag.getPath()));
        sayDamage(tag);
        return 0;
    }

    for (int i = 1; i < argc - 1; ++i) {
        const OptionDef* option = findOption(argv[i]);
        if (!option) {
            usage();
            return 1;
        }
        if (option->takesValue) {
            if (i + 1 >= argc || argv[i + 1][0] == '-') {
                usage();
                return 1;
            }
            ++i;
        }
    }

    JVTag tag;
    tag.read(path, 1);
    sayDamage(tag);
    writeNeeded = 0;
    for (int i = 1; i < argc - 1; ++i) {
        const OptionDef* option = findOption(argv[i]);
        const char* value = option->takesValue ? argv[++i] : nullptr;
        (this->*option->handler)(tag, value);
    }
    if (commentsOnly) {
        // A record of its own: the comment read stores the format's field names, which must
        // not reach the write below as extra fields.
        JVTag comments(path);
        double gain = 0;
        printfOut("%s\n", comments.getComments(path, &gain));
    }
    if (writeNeeded && !tag.write()) {
        printfOut("%s", "error!\n");
        errorText(tag.lastError() + "\n");
        return -1;
    }
    // An edit the file already held is no edit a script should take for done.
    if (writeNeeded && tag.unchanged) {
        printfOut("%s", "error!\n");
        errorText("nothing to change in " + path + ": it holds every value already\n");
        return -1;
    }
    return artFailed ? 1 : 0;
}
