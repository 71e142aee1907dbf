// The console tag tool: one audio file a run, named by the last argument. Without options it
// prints the file's tag fields; options set or delete fields, print the comments, or copy
// the tag's picture out of or into the file. Options run in command-line order.
#pragma once

#include "JVTag/JVTag.h"
#include "platform/CString.h"

class JvTagTool {
public:
    // Returns the process exit status: -1 when the tag write fails or would change nothing
    // (the file holds every value already, or none of the fields to delete); 1 when the file cannot
    // be opened, is of no format the tool handles, cannot be listed, or -getart or -setart
    // could not do its work (the reason on standard error); else 0. What a read of a
    // damaged file passed over goes to standard error too.
    int run(int argc, char** argv);

    static void usage();
    static void printHelp();

private:
    using Handler = void (JvTagTool::*)(JVTag& tag, const char* value);
    struct OptionDef {
        const char* name;
        const char* description;
        Handler handler;  // null: prints the full help
        int takesValue;
    };
    static const OptionDef optionTable[];
    static const OptionDef* findOption(const char* argument);

    void optKey(JVTag& tag, const char* value);
    void optValue(JVTag& tag, const char* value);
    void optDeleteTag(JVTag& tag, const char* value);
    void optDeleteField(JVTag& tag, const char* value);
    void optComments(JVTag& tag, const char* value);
    void optGetArt(JVTag& tag, const char* value);
    void optSetArt(JVTag& tag, const char* value);
    void optHelp(JVTag& tag, const char* value);
    void applyPair(JVTag& tag);

    CString currentKey;
    CString currentValue;
    int writeNeeded = 0;
    int commentsOnly = 0;
    int artFailed = 0;
    CString path;
};
