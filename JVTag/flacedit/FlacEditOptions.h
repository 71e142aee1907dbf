// The options record of the in-process FLAC metadata editor and its command-line parser.
//
// One record per run: flacedit_init_options, flacedit_parse_options, flacedit_do_operations
// (only after a successful parse), flacedit_free_options. The parser runs on glibc's
// getopt_long, whose state is process-wide: before each parse the caller resets optarg to
// null, optind to 0 and opterr to 0, and no two parses may overlap (flacedit_run in
// FlacEditRun.h does both). Every text held by the records is owned by them (malloc'ed);
// running out of memory ends the process through flacedit_die.
#pragma once

#include <FLAC/format.h>

enum class FlacEditOpKind {
    // Shorthand operations.
    ShowMd5sum,
    ShowMinBlocksize,
    ShowMaxBlocksize,
    ShowMinFramesize,
    ShowMaxFramesize,
    ShowSampleRate,
    ShowChannels,
    ShowBps,
    ShowTotalSamples,
    SetMd5sum,
    SetMinBlocksize,
    SetMaxBlocksize,
    SetMinFramesize,
    SetMaxFramesize,
    SetSampleRate,
    SetChannels,
    SetBps,
    SetTotalSamples,
    ShowVendorTag,
    ShowTag,
    RemoveAllTags,
    RemoveTag,
    RemoveFirstTag,
    SetTag,
    ImportTagsFrom,
    ExportTagsTo,
    ImportCuesheetFrom,
    ExportCuesheetTo,
    ImportPictureFrom,
    ExportPictureTo,
    AddSeekpoint,
    AddReplayGain,
    AddPadding,
    // Major operations.
    List,
    Append,
    Remove,
    RemoveAll,
    MergePadding,
    SortPadding,
};

bool flacedit_is_major_operation(FlacEditOpKind kind);

struct FlacEditTagNameArg {
    char* field_name;
};

// set-tag and set-tag-from-file: the whole text as given ("NAME=VALUE"), its two halves and
// the value's length; with value_from_file the value is the name of the file holding it.
struct FlacEditSetTagArg {
    char* field;
    char* field_name;
    char* field_value;
    unsigned field_value_length;
    int value_from_file;
};

struct FlacEditFileNameArg {
    char* file_name;
};

// The links are indexes, not pointers: both arrays move while they grow.
struct FlacEditImportCuesheetArg {
    char* file_name;
    int add_seekpoint_operation;  // index into the operations, -1 when none
};

struct FlacEditExportPictureArg {
    char* file_name;
    int block_number_argument;  // index into the arguments, -1 when none
};

struct FlacEditDescriptionArg {
    char* description;
};

struct FlacEditOperation {
    FlacEditOpKind kind;
    union {
        FLAC__byte md5[16];
        FLAC__uint32 value32;
        FLAC__uint64 value64;
        FlacEditTagNameArg tag_name;  // show-tag, remove-tag, remove-first-tag
        FlacEditSetTagArg set_tag;    // set-tag, set-tag-from-file
        FlacEditFileNameArg file;     // import-tags-from, export-tags-to, export-cuesheet-to
        FlacEditImportCuesheetArg import_cuesheet;
        FlacEditDescriptionArg import_picture;
        FlacEditExportPictureArg export_picture;
        FlacEditDescriptionArg add_seekpoint;  // every value, each followed by ';'
        unsigned padding_length;
    } argument;
};

enum class FlacEditArgKind {
    BlockNumber,
    BlockType,
    ExceptBlockType,
    DataFormat,
    FromFile,
};

struct FlacEditBlockTypeEntry {
    FLAC__MetadataType type;
    int filter_application_by_id;
    FLAC__byte application_id[4];
};

struct FlacEditArgument {
    FlacEditArgKind kind;
    union {
        struct {
            unsigned num_entries;
            unsigned* entries;
        } block_number;
        struct {
            unsigned num_entries;
            FlacEditBlockTypeEntry* entries;
        } block_type;  // also except-block-type
        struct {
            int is_binary;
        } data_format;
        FlacEditFileNameArg from_file;
    } argument;
};

struct FlacEditOptions {
    int preserve_modtime;
    int prefix_with_filename;  // 0, 1, or 2 until the parse decides
    int utf8_convert;
    int use_padding;
    int cued_seekpoints;
    int show_long_help;
    int show_version;
    int application_data_format_is_hexdump;
    struct {
        FlacEditOperation* operations;
        unsigned num_operations;
        unsigned capacity;
    } ops;
    unsigned num_shorthand_ops;
    unsigned num_major_ops;
    int has_block_type;
    int has_except_block_type;
    struct {
        FlacEditArgument* arguments;
        unsigned num_arguments;
        unsigned capacity;
    } args;
    unsigned num_files;
    char** filenames;
};

void flacedit_init_options(FlacEditOptions* options);

// 1 when the vector is acceptable, 0 when not (the reasons and the short usage are then on
// standard error). argv is reordered by getopt_long (options first), never freed.
int flacedit_parse_options(int argc, char* argv[], FlacEditOptions* options);

void flacedit_free_options(FlacEditOptions* options);
