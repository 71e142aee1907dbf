/*
 * Carries out the parsed command line: flacedit_do_operations shows the version, hands over to the
 * single major operation, or runs the shorthand operations file by file. For shorthand work a
 * file's metadata is read once into a libFLAC chain, edited in memory by the operations in their
 * given order, then by the seek point operations, and written back once. A shared changed flag
 * tells whether that write is needed, and the first failure stops the work on that file before it.
 * Results are 1 for success and 0 for failure; values go to standard output and errors to
 * flacedit_messages(), while running out of memory usually ends the program through flacedit_die.
 * The flacedit_ functions in the second half are the shared helpers for parsing, printing, opening
 * files and writing the chain.
 */
#include "JVTag/flacedit/FlacEditOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "JVTag/TextConvert.h"
#include "JVTag/flacedit/FlacEditBlockOps.h"
#include "JVTag/flacedit/FlacEditMajor.h"
#include "JVTag/flacedit/FlacEditUsage.h"
#include "platform/FileOpen.h"

namespace {

// Lets ChainPtr release the chain on each early return. The chain owns its blocks, so block
// pointers taken from it end with it.
struct ChainDeleter {
    void operator()(FLAC__Metadata_Chain* chain) const { FLAC__metadata_chain_delete(chain); }
};
// Frees only the iterator; the chain and the blocks it walked over stay valid, which is why
// functions may create one per operation and drop it on return.
struct IteratorDeleter {
    void operator()(FLAC__Metadata_Iterator* it) const { FLAC__metadata_iterator_delete(it); }
};
// For text that comes from malloc, strdup or strndup, which must go back through free() and not
// delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using ChainPtr = std::unique_ptr<FLAC__Metadata_Chain, ChainDeleter>;
using IteratorPtr = std::unique_ptr<FLAC__Metadata_Iterator, IteratorDeleter>;
using CText = std::unique_ptr<char, FreeDeleter>;

// Longest import line, without its newline.
constexpr size_t kMaxImportLine = 65534;
// A tag value read from a file must be smaller than this.
constexpr long long kMaxTagFileSize = 1048576;

// The returned iterator stands on the chain's first block. It refers to the chain without owning
// it, so the chain has to outlive it.
IteratorPtr newIterator(FLAC__Metadata_Chain* chain) {
    IteratorPtr it(FLAC__metadata_iterator_new());
    if (!it)
        flacedit_die("out of memory allocating iterator");
    FLAC__metadata_iterator_init(it.get(), chain);
    return it;
}

// Prints the caller's text, then the status name on the same line, then a longer explanation for
// the statuses that have one. The format should therefore not end in a newline: "%s: ERROR:
// reading metadata" comes out as "a.flac: ERROR: reading metadata, status = ...". The args are
// used up here, and the caller still has to call va_end.
void vprintChainStatusError(FLAC__Metadata_ChainStatus status, const char* format, va_list args) {
    std::vfprintf(flacedit_messages(), format, args);
    std::fprintf(flacedit_messages(), ", status = \"%s\"\n",
                 FLAC__Metadata_ChainStatusString[status]);
    const char* explanation = nullptr;
    switch (status) {
        case FLAC__METADATA_CHAIN_STATUS_ERROR_OPENING_FILE:
            explanation =
                "\nThe FLAC file could not be opened.  Most likely the file does not exist\n"
                "or is not readable.\n";
            break;
        case FLAC__METADATA_CHAIN_STATUS_NOT_A_FLAC_FILE:
            explanation = "\nThe file does not appear to be a FLAC file.\n";
            break;
        case FLAC__METADATA_CHAIN_STATUS_NOT_WRITABLE:
            explanation = "\nThe FLAC file does not have write permissions.\n";
            break;
        case FLAC__METADATA_CHAIN_STATUS_BAD_METADATA:
            explanation =
                "\nThe metadata to be writted does not conform to the FLAC metadata\n"
                "specifications.\n";
            break;
        case FLAC__METADATA_CHAIN_STATUS_READ_ERROR:
            explanation = "\nThere was an error while reading the FLAC file.\n";
            break;
        case FLAC__METADATA_CHAIN_STATUS_WRITE_ERROR:
            explanation =
                "\nThere was an error while writing FLAC file; most probably the disk is\n"
                "full.\n";
            break;
        case FLAC__METADATA_CHAIN_STATUS_UNLINK_ERROR:
            explanation = "\nThere was an error removing the temporary FLAC file.\n";
            break;
        // The remaining statuses get the first line only.
        default:
            break;
    }
    if (explanation)
        std::fputs(explanation, flacedit_messages());
}

// Declared apart from its definition to carry the attribute: argument 2 is the format and the
// values start at argument 3, so the compiler can check them against each other.
void printChainStatusError(FLAC__Metadata_ChainStatus status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Takes the status from the caller instead of the chain, for an error found before libFLAC was
// asked to do anything, as in flacedit_write_chain.
void printChainStatusError(FLAC__Metadata_ChainStatus status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintChainStatusError(status, format, args);
    va_end(args);
}

// libFLAC replaces a file whose metadata changed size by renaming a new file over it, which
// POSIX allows for a file the user may not write; refuse that here as the write would be
// refused on a system that honours the file's permission.
bool mayWriteFile(const char* path) {
    // AT_EACCESS tests with the effective user and group, the identity the later write runs under;
    // plain access() would test the real one.
    if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0)
        return true;
    // Only a refusal of permission or a read-only file system counts as "no". With another error,
    // such as a missing file, the write goes ahead so that libFLAC reports the actual cause.
    return errno != EACCES && errno != EPERM && errno != EROFS;
}

// A null filename means that no prefix is wanted, so callers can pass their prefix on without
// testing it.
void printPrefix(const char* filename, FILE* out) {
    if (filename)
        std::fprintf(out, "%s:", filename);
}

// Returns the first VORBIS_COMMENT block at or after the iterator's position, or null. The test
// comes before the step because a new iterator already stands on a block. When nothing is found
// the iterator is left on the last block, and commentOperation relies on that to append a new one.
FLAC__StreamMetadata* findVorbisComment(FLAC__Metadata_Iterator* it) {
    do {
        if (FLAC__metadata_iterator_get_block_type(it) == FLAC__METADATA_TYPE_VORBIS_COMMENT)
            return FLAC__metadata_iterator_get_block(it);
    } while (FLAC__metadata_iterator_next(it));
    return nullptr;
}

// Appends one NAME=VALUE text as a comment: converted to UTF-8 unless raw, checked, copied.
int appendCommentText(const char* filename, FLAC__StreamMetadata* block, const char* field,
                      const char* fieldName, int raw, int* changed) {
    // Owns the converted text until the function returns; text points either into it or at the
    // caller's field, so it must live until the append has copied the bytes.
    CText converted;
    const char* text = field;
    if (!raw) {
        char* utf8 = nullptr;
        if (to_utf8_from_local(field, &utf8) < 0) {
            std::fprintf(flacedit_messages(), "%s: ERROR: converting comment '%s' to UTF-8\n",
                         filename, field);
            return 0;
        }
        converted.reset(utf8);
        text = utf8;
    }
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    // The const_cast is needed because the entry type has no const variant. The append below is
    // told to copy, so the block does not keep this pointer.
    entry.entry = reinterpret_cast<FLAC__byte*>(const_cast<char*>(text));
    entry.length = static_cast<FLAC__uint32>(std::strlen(text));
    if (!FLAC__format_vorbiscomment_entry_is_legal(entry.entry, entry.length)) {
        std::fprintf(flacedit_messages(), "%s: ERROR: tag value for '%s' is not valid UTF-8\n",
                     filename, fieldName);
        return 0;
    }
    if (!FLAC__metadata_object_vorbiscomment_append_comment(block, entry, /*copy=*/true)) {
        std::fprintf(flacedit_messages(), "%s: ERROR: memory allocation failure\n", filename);
        return 0;
    }
    *changed = 1;
    return 1;
}

// Reads the whole file as the value of one tag and appends it as NAME=VALUE. The size is checked
// before memory is taken, and the contents must hold no NUL because the later steps treat them as
// a C string. *changed is set only once the comment is in the block.
int setTagFromFile(const char* filename, FLAC__StreamMetadata* block, const FlacEditSetTagArg& tag,
                   int raw, int* changed) {
    const char* path = tag.field_value;
    struct stat status;
    if (stat(path, &status) != 0) {
        std::fprintf(flacedit_messages(), "%s: ERROR: can't open file '%s' for '%s' tag value\n",
                     filename, path, tag.field_name);
        return 0;
    }
    // The limit itself is refused: 1048575 bytes pass, 1048576 do not.
    if (status.st_size >= kMaxTagFileSize) {
        std::fprintf(flacedit_messages(), "%s: ERROR: file '%s' for '%s' tag value is too large\n",
                     filename, path, tag.field_name);
        return 0;
    }
    const size_t size = static_cast<size_t>(status.st_size);
    // One byte more than the file size, for the terminator; an empty file still gets a buffer of
    // one byte.
    CText data(static_cast<char*>(std::malloc(size + 1)));
    if (!data)
        flacedit_die("out of memory allocating tag value");
    FILE* in = flacedit_open_input(path);
    size_t got = 0;
    // Saves errno at once, before another call can overwrite it. A failed open and a failed read
    // then share one error message.
    int readError = in ? 0 : errno;
    if (in) {
        got = std::fread(data.get(), 1, size, in);
        // A read error may leave errno at zero, and zero would mean success below, so EIO stands
        // in for it.
        if (std::ferror(in))
            readError = errno ? errno : EIO;
        std::fclose(in);
    }
    if (readError) {
        std::fprintf(flacedit_messages(),
                     "%s: ERROR: while reading file '%s' for '%s' tag value: %s\n", filename, path,
                     tag.field_name, std::strerror(readError));
        return 0;
    }
    // Uses the count actually read, since the file may have become shorter after stat(). The
    // search for NULs covers only those got bytes, so this terminator is not mistaken for part of
    // the file.
    data.get()[got] = '\0';
    if (std::memchr(data.get(), '\0', got)) {
        std::fprintf(flacedit_messages(),
                     "%s: ERROR: file '%s' for '%s' tag value has embedded NULs\n", filename, path,
                     tag.field_name);
        return 0;
    }
    CText converted;
    const char* value = data.get();
    if (!raw) {
        char* utf8 = nullptr;
        if (to_utf8_from_local(value, &utf8) < 0) {
            std::fprintf(flacedit_messages(),
                         "%s: ERROR: converting file '%s' contents to UTF-8 for tag value\n",
                         filename, path);
            return 0;
        }
        converted.reset(utf8);
        value = utf8;
    }
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    // Builds NAME=VALUE in memory newly allocated by libFLAC and fails if the name or value is not
    // legal.
    if (!FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, tag.field_name,
                                                                        value)) {
        std::fprintf(flacedit_messages(),
                     "%s: ERROR: file '%s' for '%s' tag value is not valid UTF-8\n", filename, path,
                     tag.field_name);
        return 0;
    }
    // Without a copy the block takes over entry.entry on success. On failure it still belongs to
    // this function and has to be freed here.
    if (!FLAC__metadata_object_vorbiscomment_append_comment(block, entry, /*copy=*/false)) {
        std::free(entry.entry);
        std::fprintf(flacedit_messages(), "%s: ERROR: memory allocation failure\n", filename);
        return 0;
    }
    *changed = 1;
    return 1;
}

// Appends one comment per NAME=VALUE line and stops at the first bad line. Lines before it are
// already in the block by then, but the 0 returned keeps shorthandOperationsOnFile from writing
// the chain, so the FLAC file gets none of them.
int importTags(const char* filename, FLAC__StreamMetadata* block, const char* importName, int raw,
               int* changed) {
    FILE* in = flacedit_open_import(filename, importName);
    if (!in)
        return 0;
    // Remembered because standard input belongs to the process and must stay open at the end.
    const bool fromStdin = in == stdin;
    // Room for 65534 characters, the newline and the terminator, 65536 bytes in all.
    const size_t bufferSize = kMaxImportLine + 2;
    CText line(static_cast<char*>(std::malloc(bufferSize)));
    if (!line)
        flacedit_die("out of memory allocating import line");
    int ok = 1;
    while (ok && std::fgets(line.get(), static_cast<int>(bufferSize), in)) {
        size_t length = std::strlen(line.get());
        // A line counts as complete only if its newline arrived in the buffer. With 65535
        // characters before the newline, fgets fills the buffer first and the last character is
        // not '\n'.
        if (length == 0 || line.get()[length - 1] != '\n') {
            std::fprintf(flacedit_messages(), "%s: ERROR: line too long, aborting\n", importName);
            ok = 0;
            break;
        }
        // Strips the newline while keeping length in step: "A=b\r\n" has length 5, drops to 4 here
        // and to 3 once the carriage return is gone, leaving "A=b".
        line.get()[--length] = '\0';
        // Text mode: a line ending in CR LF reads like one ending in LF.
        if (length > 0 && line.get()[length - 1] == '\r')
            line.get()[--length] = '\0';
        char* field = nullptr;
        char* name = nullptr;
        char* value = nullptr;
        unsigned valueLength = 0;
        const char* violation = nullptr;
        // On failure the parser has allocated nothing, so this path has nothing to free.
        if (!flacedit_parse_comment_field(line.get(), &field, &name, &value, &valueLength,
                                          &violation)) {
            std::fprintf(flacedit_messages(),
                         "%s: ERROR: malformed vorbis comment field \"%s\",\n       %s\n",
                         importName, line.get(), violation);
            ok = 0;
            break;
        }
        // The block receives the whole field; the name serves only for messages. The result goes
        // into ok instead of being returned at once, so that the three copies are freed on failure
        // too.
        ok = appendCommentText(filename, block, field, name, raw, changed);
        std::free(field);
        std::free(name);
        std::free(value);
    }
    // A folder opens on Linux and fails only when read.
    if (ok && std::ferror(in)) {
        std::fprintf(flacedit_messages(), "%s: ERROR: can't open import file %s: %s\n", filename,
                     importName, std::strerror(errno));
        ok = 0;
    }
    if (!fromStdin)
        std::fclose(in);
    return ok;
}

// Writes one comment per line with no filename prefix, which is the form importTags reads. The
// vendor string is not part of the output.
int exportTags(const char* filename, const FLAC__StreamMetadata* block, const char* exportName,
               int raw) {
    FILE* out = flacedit_open_export(filename, exportName, "w");
    if (!out)
        return 0;
    const auto& comments = block->data.vorbis_comment;
    for (FLAC__uint32 i = 0; i < comments.num_comments; i++)
        flacedit_write_comment_entry(nullptr, comments.comments[i], raw, out);
    // Write errors may surface only at closing, so the result of the close is the result of the
    // export.
    return flacedit_close_export(filename, exportName, out);
}

// Runs one tag operation on the file's first VORBIS_COMMENT block. Only setting and importing tags
// create a missing block; the others have nothing to act on and succeed without output, so an
// export from such a file does not even open its target.
int commentOperation(const char* filename, const char* prefix, FLAC__Metadata_Chain* chain,
                     const FlacEditOperation& op, const FlacEditOptions* options, int* changed) {
    // The helpers take the opposite sense: raw means that bytes pass through without character set
    // conversion.
    const int raw = options->utf8_convert ? 0 : 1;
    IteratorPtr it = newIterator(chain);
    FLAC__StreamMetadata* block = findVorbisComment(it.get());
    if (!block) {
        if (op.kind != FlacEditOpKind::SetTag && op.kind != FlacEditOpKind::ImportTagsFrom)
            return 1;
        block = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
        if (!block)
            flacedit_die("out of memory allocating VORBIS_COMMENT block");
        // The search left the iterator on the last block.
        if (!FLAC__metadata_iterator_insert_block_after(it.get(), block)) {
            flacedit_print_chain_error(
                chain, "%s: ERROR: adding new VORBIS_COMMENT block to metadata", filename);
            // The chain owns the block only after a successful insert; until then it has to be
            // deleted here.
            FLAC__metadata_object_delete(block);
            return 0;
        }
    }

    auto& comments = block->data.vorbis_comment;
    switch (op.kind) {
        case FlacEditOpKind::RemoveAllTags:
            // With no comments there is nothing to remove, and leaving *changed alone spares the
            // file a rewrite. The vendor string is stored apart from the comments and stays.
            if (comments.num_comments > 0) {
                if (!FLAC__metadata_object_vorbiscomment_resize_comments(block, 0)) {
                    std::fprintf(flacedit_messages(), "%s: ERROR: memory allocation failure\n",
                                 filename);
                    return 0;
                }
                *changed = 1;
            }
            return 1;
        case FlacEditOpKind::SetTag:
            if (op.argument.set_tag.value_from_file)
                return setTagFromFile(filename, block, op.argument.set_tag, raw, changed);
            return appendCommentText(filename, block, op.argument.set_tag.field,
                                     op.argument.set_tag.field_name, raw, changed);
        case FlacEditOpKind::ShowVendorTag:
            flacedit_write_comment_entry(prefix, comments.vendor_string, raw, stdout);
            return 1;
        case FlacEditOpKind::ShowTag: {
            const char* name = op.argument.tag_name.field_name;
            const auto nameLength = static_cast<FLAC__uint32>(std::strlen(name));
            for (FLAC__uint32 i = 0; i < comments.num_comments; i++) {
                // Compares the part before '=' over its full length, ignoring case: "artist"
                // matches ARTIST=x but not ARTISTSORT=y. The loop goes on after a match because a
                // name may occur more than once.
                if (FLAC__metadata_object_vorbiscomment_entry_matches(comments.comments[i], name,
                                                                      nameLength))
                    flacedit_write_comment_entry(prefix, comments.comments[i], raw, stdout);
            }
            return 1;
        }
        case FlacEditOpKind::RemoveTag:
        case FlacEditOpKind::RemoveFirstTag: {
            const char* name = op.argument.tag_name.field_name;
            // Both calls return how many entries they removed, or a negative number when memory
            // runs out. Zero matches is a success that leaves the file unchanged.
            const int removed =
                op.kind == FlacEditOpKind::RemoveTag
                    ? FLAC__metadata_object_vorbiscomment_remove_entries_matching(block, name)
                    : FLAC__metadata_object_vorbiscomment_remove_entry_matching(block, name);
            if (removed < 0) {
                std::fprintf(flacedit_messages(), "%s: ERROR: memory allocation failure\n",
                             filename);
                return 0;
            }
            if (removed > 0)
                *changed = 1;
            return 1;
        }
        case FlacEditOpKind::ImportTagsFrom:
            return importTags(filename, block, op.argument.file.file_name, raw, changed);
        case FlacEditOpKind::ExportTagsTo:
            return exportTags(filename, block, op.argument.file.file_name, raw);
        default:
            return 0;
    }
}

// Shows or sets one STREAMINFO field. No search is needed, because the FLAC format puts this block
// first and a new iterator starts there. A set operation alters only the block in memory; *changed
// makes shorthandOperationsOnFile write it later.
int streaminfoOperation(const char* filename, const char* prefix, FLAC__Metadata_Chain* chain,
                        const FlacEditOperation& op, int* changed) {
    IteratorPtr it = newIterator(chain);
    FLAC__StreamMetadata* block = FLAC__metadata_iterator_get_block(it.get());
    if (!block || block->type != FLAC__METADATA_TYPE_STREAMINFO) {
        std::fprintf(flacedit_messages(), "%s: ERROR: FLAC stream has no STREAMINFO block\n",
                     filename);
        return 0;
    }
    auto& info = block->data.stream_info;
    const auto show = [prefix](unsigned value) {
        printPrefix(prefix, stdout);
        std::printf("%u\n", value);
    };
    switch (op.kind) {
        case FlacEditOpKind::ShowMd5sum:
            printPrefix(prefix, stdout);
            // Two digits per byte keep leading zeros, so a byte of 10 prints as 0a and the 16
            // bytes give 32 digits.
            for (const FLAC__byte b : info.md5sum) std::printf("%02x", b);
            std::printf("\n");
            break;
        case FlacEditOpKind::ShowMinBlocksize:
            show(info.min_blocksize);
            break;
        case FlacEditOpKind::ShowMaxBlocksize:
            show(info.max_blocksize);
            break;
        case FlacEditOpKind::ShowMinFramesize:
            show(info.min_framesize);
            break;
        case FlacEditOpKind::ShowMaxFramesize:
            show(info.max_framesize);
            break;
        case FlacEditOpKind::ShowSampleRate:
            show(info.sample_rate);
            break;
        case FlacEditOpKind::ShowChannels:
            show(info.channels);
            break;
        case FlacEditOpKind::ShowBps:
            show(info.bits_per_sample);
            break;
        case FlacEditOpKind::ShowTotalSamples:
            // Printed apart from show() because the sample count is wider than the unsigned that
            // show() takes.
            printPrefix(prefix, stdout);
            std::printf("%" PRIu64 "\n", static_cast<uint64_t>(info.total_samples));
            break;
        case FlacEditOpKind::SetMd5sum:
            // Copies the size of the block's own array, 16 bytes, so the argument has to hold at
            // least that many.
            std::memcpy(info.md5sum, op.argument.md5, sizeof info.md5sum);
            *changed = 1;
            break;
        case FlacEditOpKind::SetMinBlocksize:
            info.min_blocksize = op.argument.value32;
            *changed = 1;
            break;
        case FlacEditOpKind::SetMaxBlocksize:
            info.max_blocksize = op.argument.value32;
            *changed = 1;
            break;
        case FlacEditOpKind::SetMinFramesize:
            info.min_framesize = op.argument.value32;
            *changed = 1;
            break;
        case FlacEditOpKind::SetMaxFramesize:
            info.max_framesize = op.argument.value32;
            *changed = 1;
            break;
        case FlacEditOpKind::SetSampleRate:
            info.sample_rate = op.argument.value32;
            *changed = 1;
            break;
        case FlacEditOpKind::SetChannels:
            info.channels = op.argument.value32;
            *changed = 1;
            break;
        case FlacEditOpKind::SetBps:
            info.bits_per_sample = op.argument.value32;
            *changed = 1;
            break;
        case FlacEditOpKind::SetTotalSamples:
            info.total_samples = op.argument.value64;
            *changed = 1;
            break;
        default:
            return 0;
    }
    return 1;
}

// Sends one operation to the code for its kind of block. A new kind must be listed here, or the
// default makes it fail and stops the file. AddSeekpoint is deliberately absent, since the caller
// deals with it in a pass of its own.
int shorthandOperation(const char* filename, const char* prefix, FLAC__Metadata_Chain* chain,
                       const FlacEditOperation& op, FlacEditOptions* options, int* changed) {
    switch (op.kind) {
        case FlacEditOpKind::ShowMd5sum:
        case FlacEditOpKind::ShowMinBlocksize:
        case FlacEditOpKind::ShowMaxBlocksize:
        case FlacEditOpKind::ShowMinFramesize:
        case FlacEditOpKind::ShowMaxFramesize:
        case FlacEditOpKind::ShowSampleRate:
        case FlacEditOpKind::ShowChannels:
        case FlacEditOpKind::ShowBps:
        case FlacEditOpKind::ShowTotalSamples:
        case FlacEditOpKind::SetMd5sum:
        case FlacEditOpKind::SetMinBlocksize:
        case FlacEditOpKind::SetMaxBlocksize:
        case FlacEditOpKind::SetMinFramesize:
        case FlacEditOpKind::SetMaxFramesize:
        case FlacEditOpKind::SetSampleRate:
        case FlacEditOpKind::SetChannels:
        case FlacEditOpKind::SetBps:
        case FlacEditOpKind::SetTotalSamples:
            return streaminfoOperation(filename, prefix, chain, op, changed);
        case FlacEditOpKind::ShowVendorTag:
        case FlacEditOpKind::ShowTag:
        case FlacEditOpKind::RemoveAllTags:
        case FlacEditOpKind::RemoveTag:
        case FlacEditOpKind::RemoveFirstTag:
        case FlacEditOpKind::SetTag:
        case FlacEditOpKind::ImportTagsFrom:
        case FlacEditOpKind::ExportTagsTo:
            return commentOperation(filename, prefix, chain, op, options, changed);
        case FlacEditOpKind::ImportCuesheetFrom:
        case FlacEditOpKind::ExportCuesheetTo:
            return flacedit_cuesheet_operation(filename, chain, op, options, changed);
        case FlacEditOpKind::ImportPictureFrom:
        case FlacEditOpKind::ExportPictureTo:
            return flacedit_picture_operation(filename, chain, op, options, changed);
        case FlacEditOpKind::AddPadding:
            return flacedit_add_padding(filename, chain, op.argument.padding_length, changed);
        case FlacEditOpKind::AddReplayGain:
            // Runs over all files once every file's own operations are done.
            return 1;
        default:
            return 0;
    }
}

// Applies the operations to one chain in memory, so a later one sees the edits of earlier ones:
// removing a tag and then setting it replaces it. As the write comes last, a failed operation
// leaves the FLAC file as it was, though values already printed or exported remain.
int shorthandOperationsOnFile(const char* filename, FlacEditOptions* options) {
    ChainPtr chain(FLAC__metadata_chain_new());
    if (!chain)
        flacedit_die("out of memory allocating chain");
    if (!FLAC__metadata_chain_read(chain.get(), filename)) {
        flacedit_print_chain_error(chain.get(), "%s: ERROR: reading metadata", filename);
        return 0;
    }

    // Only the value 1 turns the prefix on; a null prefix tells the show operations to print the
    // bare value.
    const char* prefix = options->prefix_with_filename == 1 ? filename : nullptr;
    int ok = 1;
    int changed = 0;
    int usePadding = options->use_padding;
    for (unsigned i = 0; ok && i < options->ops.num_operations; i++) {
        const FlacEditOperation& op = options->ops.operations[i];
        // Left for the second loop; passing it to shorthandOperation would return 0 and end the
        // run.
        if (op.kind == FlacEditOpKind::AddSeekpoint)
            continue;
        ok = shorthandOperation(filename, prefix, chain.get(), op, options, &changed);
        // With padding use on, libFLAC may resize the padding to absorb other changes, and the
        // length just asked for would not survive. Switching it off holds for the whole write,
        // wherever the operation stands in the list.
        if (op.kind == FlacEditOpKind::AddPadding)
            usePadding = 0;
    }
    // Seek points come last, so that those of an imported cue sheet are included.
    for (unsigned i = 0; ok && i < options->ops.num_operations; i++) {
        const FlacEditOperation& op = options->ops.operations[i];
        if (op.kind == FlacEditOpKind::AddSeekpoint)
            ok = flacedit_add_seekpoints(filename, chain.get(),
                                         op.argument.add_seekpoint.description, &changed);
    }

    // A run that only shows or exports values leaves changed at 0 and so does not rewrite the
    // file.
    if (ok && changed) {
        // Sorting moves the padding blocks to the end and merges them into one. The write can draw
        // only on padding in last place, so this has to come before it.
        if (usePadding)
            FLAC__metadata_chain_sort_padding(chain.get());
        ok = flacedit_write_chain(filename, chain.get(), usePadding, options->preserve_modtime);
    }
    return ok;
}

// A failing file does not stop the others, but it makes the overall result 0.
int doShorthandOperations(FlacEditOptions* options) {
    int ok = 1;
    for (unsigned i = 0; i < options->num_files; i++) {
        if (!shorthandOperationsOnFile(options->filenames[i], options))
            ok = 0;
    }
    bool replayGain = false;
    for (unsigned i = 0; i < options->ops.num_operations; i++) {
        if (options->ops.operations[i].kind == FlacEditOpKind::AddReplayGain)
            replayGain = true;
    }
    // ReplayGain takes the whole list of files in one call, so it waits until their own edits are
    // on disk and is skipped if one of them failed. However often the operation was given, it runs
    // once.
    if (ok && replayGain)
        ok = flacedit_add_replay_gain(options->filenames, options->num_files,
                                      options->preserve_modtime);
    return ok;
}

}  // namespace

// At most one branch runs: the version wins over a major operation, and a major operation wins
// over shorthand ones. If none applies the result is 1.
int flacedit_do_operations(FlacEditOptions* options) {
    int ok = 1;
    if (options->show_long_help)
        flacedit_long_usage(nullptr);
    if (options->show_version) {
        flacedit_show_version();
    } else if (options->num_major_ops > 0) {
        ok = flacedit_do_major_operation(options);
    } else if (options->num_shorthand_ops > 0) {
        ok = doShorthandOperations(options);
    }
    // Pushes out buffered values before control returns to the caller.
    std::fflush(stdout);
    return ok;
}

// Does not return, and callers depend on that: they use the pointer they have just tested without
// a further check. exit() flushes the open streams but does not run the destructors of local
// objects.
void flacedit_die(const char* message) {
    std::fprintf(flacedit_messages(), "ERROR: %s\n", message);
    std::exit(1);
}

// The result is never null and has to be released with free().
char* flacedit_strdup(const char* text) {
    char* copy = strdup(text);
    if (!copy)
        flacedit_die("out of memory during strdup()");
    return copy;
}

void flacedit_print_chain_error(FLAC__Metadata_Chain* chain, const char* format, ...) {
    // Reading the status also resets it in the chain, so it is fetched once, right after the
    // failed call, and passed on as a value.
    const FLAC__Metadata_ChainStatus status = FLAC__metadata_chain_status(chain);
    va_list args;
    va_start(args, format);
    vprintChainStatusError(status, format, args);
    va_end(args);
}

// Accepts the characters a Vorbis comment name may have, 0x20 to 0x7D without '='. "TITLE" passes,
// while a name with '~' (0x7E) or a byte of a non-ASCII letter does not. A length of 0 passes, as
// there is no character to reject. The name needs no terminator, so it can be checked in place
// inside a longer text.
bool flacedit_field_name_is_legal(const char* name, size_t length) {
    for (size_t i = 0; i < length; i++) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c > 0x7D || c == '=')
            return false;
    }
    return true;
}

// Splits at the first '=', so later ones belong to the value: "TITLE=a=b" gives the name "TITLE",
// the value "a=b" and the length 3. On success the caller has to free the name, the value and, if
// it asked for one, the copy of the whole field. On failure only *violation is set, and it points
// to constant text that must not be freed.
int flacedit_parse_comment_field(const char* field_ref, char** field, char** name, char** value,
                                 unsigned* value_length, const char** violation) {
    const char* equals = std::strchr(field_ref, '=');
    if (!equals) {
        *violation = "field contains no '=' character";
        return 0;
    }
    // The distance to '=' is the length of the name; for "TITLE=x" it is 5.
    const size_t nameLength = static_cast<size_t>(equals - field_ref);
    if (!flacedit_field_name_is_legal(field_ref, nameLength)) {
        *violation = "field name contains invalid character";
        return 0;
    }
    char* nameCopy = strndup(field_ref, nameLength);
    if (!nameCopy)
        flacedit_die("out of memory during strdup()");
    *name = nameCopy;
    *value = flacedit_strdup(equals + 1);
    *value_length = static_cast<unsigned>(std::strlen(equals + 1));
    // A caller that needs only the parts may pass null for field.
    if (field)
        *field = flacedit_strdup(field_ref);
    return 1;
}

// Prints 16 bytes per row: offset, hex values, then the same bytes as text. With 20 bytes there
// are two rows, at 00000000 and 00000010. Zero bytes print nothing.
void flacedit_hexdump(const char* filename, const FLAC__byte* buf, unsigned bytes,
                      const char* indent) {
    for (unsigned offset = 0; offset < bytes; offset += 16) {
        unsigned b[16];
        int c[16];
        for (unsigned j = 0; j < 16; j++) {
            if (offset + j < bytes) {
                b[j] = buf[offset + j];
                // Printable ASCII is shown as it is and other bytes as a dot, so control
                // characters do not reach the terminal.
                c[j] = b[j] >= 0x20 && b[j] < 0x7F ? static_cast<int>(b[j]) : '.';
            } else {
                // Fills up the last row so that its columns line up. In the 20-byte case the
                // second row ends with twelve 00 values, told apart from real zero bytes by the
                // blanks in the text column, where a real one shows a dot.
                b[j] = 0;
                c[j] = ' ';
            }
        }
        std::printf(
            "%s%s%s%08X: %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X "
            "%02X %02X %c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c\n",
            filename ? filename : "", filename ? ":" : "", indent, offset, b[0], b[1], b[2], b[3],
            b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15], c[0],
            c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14],
            c[15]);
    }
}

// Writes one entry and a newline, converted from UTF-8 unless raw. If the conversion fails, the
// stored bytes are written unchanged, so the entry still appears.
void flacedit_write_comment_entry(const char* filename,
                                  const FLAC__StreamMetadata_VorbisComment_Entry& entry, int raw,
                                  FILE* out) {
    printPrefix(filename, out);
    // An empty entry has nothing to convert (and the conversion refuses empty text).
    if (!raw && entry.length > 0) {
        // The entry carries its own length, so a terminated copy of just that many bytes is made
        // for the conversion.
        CText text(strndup(reinterpret_cast<const char*>(entry.entry), entry.length));
        char* converted = nullptr;
        if (text && from_utf8_to_console(text.get(), &converted) >= 0) {
            std::fputs(converted, out);
            std::free(converted);
            std::fputc('\n', out);
            return;
        }
    }
    // Reached for raw output, for an empty entry and after a failed conversion. fwrite goes by
    // length, so it does not stop at a NUL as fputs would.
    if (entry.length > 0)
        std::fwrite(entry.entry, 1, entry.length, out);
    std::fputc('\n', out);
}

// Returns null on failure with errno set for the caller's message.
FILE* flacedit_open_input(const char* path) {
    // The caller prints the reason with the file's role; the refusal's own words add nothing.
    CString refusal;
    FILE* in = platform::openStream(path, "rb", &refusal);
    struct stat status {};
    // Turns the general "invalid argument" into "is a directory" when the path names one. errno is
    // tested before stat() is called, because stat() may change it.
    if (!in && errno == EINVAL && stat(path, &status) == 0 && S_ISDIR(status.st_mode))
        errno = EISDIR;
    return in;
}

// Prints its own error, so a caller only has to give up on null. The name "-" yields standard
// input, which the caller must not close.
FILE* flacedit_open_import(const char* filename, const char* name) {
    if (!*name) {
        std::fprintf(flacedit_messages(), "%s: ERROR: empty import file name\n", filename);
        return nullptr;
    }
    FILE* in = std::strcmp(name, "-") == 0 ? stdin : flacedit_open_input(name);
    if (!in)
        std::fprintf(flacedit_messages(), "%s: ERROR: can't open import file %s: %s\n", filename,
                     name, std::strerror(errno));
    return in;
}

// The name "-" yields standard output, and mode is then ignored. Streams from here should be
// closed through flacedit_close_export, which knows that case.
FILE* flacedit_open_export(const char* filename, const char* name, const char* mode) {
    if (!*name) {
        std::fprintf(flacedit_messages(), "%s: ERROR: empty export file name\n", filename);
        return nullptr;
    }
    FILE* out = std::strcmp(name, "-") == 0 ? stdout : platform::openStream(name, mode);
    if (!out)
        std::fprintf(flacedit_messages(), "%s: ERROR: can't open export file %s: %s\n", filename,
                     name, std::strerror(errno));
    return out;
}

int flacedit_close_export(const char* filename, const char* name, FILE* out) {
    // Standard output stays open because later operations and files still print to it.
    if (out == stdout)
        return 1;
    // A full disk shows only when the buffer is written out.
    const bool failed = std::ferror(out) != 0;
    // fclose stands first in the condition so that the stream is closed even if an earlier write
    // had failed. The error flag had to be read before, as the stream is gone afterwards.
    if (std::fclose(out) != 0 || failed) {
        std::fprintf(flacedit_messages(), "%s: ERROR: can't write export file %s: %s\n", filename,
                     name, std::strerror(errno));
        return 0;
    }
    return 1;
}

// Checks permission, notes the file's owner and mode, writes the chain, then puts owner and mode
// back. The order matters: after the write the path may name a new file, and the old attributes
// could no longer be read from it.
int flacedit_write_chain(const char* filename, FLAC__Metadata_Chain* chain, int use_padding,
                         int preserve_modtime) {
    if (!mayWriteFile(filename)) {
        printChainStatusError(FLAC__METADATA_CHAIN_STATUS_NOT_WRITABLE,
                              "%s: ERROR: writing FLAC file", filename);
        return 0;
    }
    struct stat before;
    const bool haveBefore = stat(filename, &before) == 0;
    if (!FLAC__metadata_chain_write(chain, use_padding, preserve_modtime)) {
        flacedit_print_chain_error(chain, "%s: ERROR: writing FLAC file", filename);
        return 0;
    }
    // If the attributes could not be read beforehand there is nothing to restore, and the write
    // still counts as a success.
    if (haveBefore)
        flacedit_restore_file_access(filename, before);
    return 1;
}

// When the metadata changes size libFLAC writes a new file and renames it over the old one;
// without preserve-modtime the new file has the default permissions and the writer as owner.
void flacedit_restore_file_access(const char* path, const struct stat& before) {
    // Failures in this function are not reported, since the metadata has already been written by
    // now.
    struct stat after;
    if (stat(path, &after) != 0)
        return;
    if ((after.st_uid != before.st_uid || after.st_gid != before.st_gid) &&
        chown(path, before.st_uid, before.st_gid) != 0) {
        // Only a privileged writer may give the file away; the permission bits still count.
    }
    // The mask keeps the permission, set-ID and sticky bits and drops the file type: a regular
    // file's 0100644 becomes 0644. chmod is called only when these bits differ.
    if ((after.st_mode & 07777) != (before.st_mode & 07777))
        chmod(path, before.st_mode & 07777);
}
