/*
 * Applies one major operation, such as listing blocks, removing them or tidying padding, to the
 * files named in the options. For each file the metadata chain is read and the operation is run on
 * it; a listing returns without writing, while an edit goes on to write the chain back. Listing
 * and removal share one selection function, which judges a block by its number and type. Listings
 * go to stdout and errors to the editor's message stream, so the two can be told apart.
 */
#include "JVTag/flacedit/FlacEditMajor.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "JVTag/flacedit/FlacEditOperations.h"
#include "JVTag/flacedit/FlacEditUsage.h"
#include "JVTag/flacedit/FlacIterator.h"

namespace {

// Owns the chain for one file, so that each return path of flacedit_major_operation_on_file frees
// it. Copying is barred because two holders would delete the same chain.
struct ChainHolder {
    ChainHolder() : chain(FLAC__metadata_chain_new()) {
        if (!chain)
            flacedit_die("out of memory allocating chain");
    }
    ~ChainHolder() { FLAC__metadata_chain_delete(chain); }
    ChainHolder(const ChainHolder&) = delete;
    ChainHolder& operator=(const ChainHolder&) = delete;
    FLAC__Metadata_Chain* chain;
};

// Takes the first major operation in option order and ignores later ones. With none given the
// result is List, so a bare file name prints its metadata.
FlacEditOpKind majorKind(const FlacEditOptions* options) {
    for (unsigned i = 0; i < options->ops.num_operations; i++) {
        if (flacedit_is_major_operation(options->ops.operations[i].kind))
            return options->ops.operations[i].kind;
    }
    return FlacEditOpKind::List;
}

// The entries of one argument are alternatives: a single match is enough, and an empty list
// matches nothing.
bool typeListed(const FlacEditArgument& arg, const FLAC__StreamMetadata* block) {
    const auto& list = arg.argument.block_type;
    for (unsigned i = 0; i < list.num_entries; i++) {
        const FlacEditBlockTypeEntry& e = list.entries[i];
        if (e.type != block->type)
            continue;
        // An entry with an id matches only that application's blocks, one without matches every
        // APPLICATION block. A mismatch goes on to the next entry, so a list with two ids accepts
        // either. The id is 4 bytes without a terminator, hence memcmp.
        if (block->type == FLAC__METADATA_TYPE_APPLICATION && e.filter_application_by_id &&
            std::memcmp(e.application_id, block->data.application.id, 4) != 0)
            continue;
        return true;
    }
    return false;
}

// Lines of the listing, each starting with the file-name prefix.
class Lines {
public:
    // Keeps the pointer, not a copy, so the name must outlive the object. Null turns the prefix
    // off.
    explicit Lines(const char* prefix) : prefix_(prefix) {}
    // The attribute counts the hidden this as argument 1, which makes the format argument 2. No
    // newline is added, so a caller can go on with the same line through plain printf. With the
    // prefix a.flac, "  channels: %u\n" and 2 print "a.flac:  channels: 2".
    void operator()(const char* format, ...) const __attribute__((format(printf, 2, 3))) {
        if (prefix_)
            std::printf("%s:", prefix_);
        va_list args;
        va_start(args, format);
        std::vprintf(format, args);
        va_end(args);
    }

private:
    const char* prefix_;
};

void listStreaminfo(const Lines& line, const FLAC__StreamMetadata_StreamInfo& si) {
    line("  minimum blocksize: %u samples\n", si.min_blocksize);
    line("  maximum blocksize: %u samples\n", si.max_blocksize);
    line("  minimum framesize: %u bytes\n", si.min_framesize);
    line("  maximum framesize: %u bytes\n", si.max_framesize);
    line("  sample_rate: %u Hz\n", si.sample_rate);
    line("  channels: %u\n", si.channels);
    line("  bits-per-sample: %u\n", si.bits_per_sample);
    line("  total samples: %" PRIu64 "\n", static_cast<uint64_t>(si.total_samples));
    line("  MD5 signature: ");
    // Plain printf continues the line begun above; going through line would repeat the prefix
    // before each byte. The 16 bytes come out as 32 hex digits.
    for (const FLAC__byte b : si.md5sum) std::printf("%02x", b);
    std::printf("\n");
}

void listCuesheet(const Lines& line, const FLAC__StreamMetadata_CueSheet& cs) {
    line("  media catalog number: %s\n", cs.media_catalog_number);
    line("  lead-in: %" PRIu64 "\n", static_cast<uint64_t>(cs.lead_in));
    line("  is CD: %s\n", cs.is_cd ? "true" : "false");
    line("  number of tracks: %u\n", cs.num_tracks);
    for (unsigned t = 0; t < cs.num_tracks; t++) {
        const auto& track = cs.tracks[t];
        // A cue sheet ends with a lead-out track that has no indices. A last track that does have
        // some is marked INVALID, but its details are still listed; a true lead-out stops after
        // its number.
        const bool last = t + 1 == cs.num_tracks;
        const bool leadOut = last && track.num_indices == 0;
        line("    track[%u]\n", t);
        line("      offset: %" PRIu64 "\n", static_cast<uint64_t>(track.offset));
        if (last)
            line("      number: %u (%s)\n", static_cast<unsigned>(track.number),
                 leadOut ? "LEAD-OUT" : "INVALID");
        else
            line("      number: %u\n", static_cast<unsigned>(track.number));
        if (leadOut)
            continue;
        // The precision stops the output after the 12 characters of an ISRC, whatever follows
        // them.
        line("      ISRC: %.12s\n", track.isrc);
        line("      type: %s\n", track.type == 1 ? "DATA" : "AUDIO");
        line("      pre-emphasis: %s\n", track.pre_emphasis ? "true" : "false");
        line("      number of index points: %u\n", static_cast<unsigned>(track.num_indices));
        for (unsigned i = 0; i < track.num_indices; i++) {
            line("        index[%u]\n", i);
            line("          offset: %" PRIu64 "\n", static_cast<uint64_t>(track.indices[i].offset));
            line("          number: %u\n", static_cast<unsigned>(track.indices[i].number));
        }
    }
}

void listPicture(const char* filename, const Lines& line, const FLAC__StreamMetadata_Picture& p) {
    // The type comes from the file and may lie beyond the names libFLAC knows, so it is compared
    // with the last one before it is used as an index.
    const unsigned type = static_cast<unsigned>(p.type);
    line("  type: %u (%s)\n", type,
         type <= FLAC__STREAM_METADATA_PICTURE_TYPE_PUBLISHER_LOGOTYPE
             ? FLAC__StreamMetadata_Picture_TypeString[type]
             : "UNDEFINED");
    line("  MIME type: %s\n", p.mime_type);
    line("  description: %s\n", reinterpret_cast<const char*>(p.description));
    line("  width: %u\n", p.width);
    line("  height: %u\n", p.height);
    line("  depth: %u\n", p.depth);
    line("  colors: %u%s\n", p.colors, p.colors ? "" : " (unindexed)");
    line("  data length: %u\n", p.data_length);
    line("  data:\n");
    flacedit_hexdump(filename, p.data, p.data_length, "    ");
}

// The loop steps before it looks, so the first block, STREAMINFO, is not examined or deleted, even
// with all set. A delete leaves the iterator on the block before, so the next step does not jump
// over a successor.
int removeBlocks(FLAC__Metadata_Chain* chain, const FlacEditOptions* options, bool all) {
    FlacIterator h(chain);
    unsigned number = 0;
    // Numbers are those of the file as read: a block deleted without padding takes no
    // number from the blocks after it.
    while (FLAC__metadata_iterator_next(h.it)) {
        number++;
        const FLAC__StreamMetadata* block = FLAC__metadata_iterator_get_block(h.it);
        // Padding replaced by padding of its own size is the same block; libFLAC leaves the
        // iterator before the replacement, which would be met again without end.
        if (options->use_padding && block->type == FLAC__METADATA_TYPE_PADDING)
            continue;
        if (all || flacedit_block_selected(options, block, number)) {
            if (!FLAC__metadata_iterator_delete_block(h.it, options->use_padding != 0))
                flacedit_die("out of memory allocating PADDING block");
        }
    }
    return 1;
}

}  // namespace

// A failing file does not stop the others; the result is 0 if at least one of them failed.
int flacedit_do_major_operation(const FlacEditOptions* options) {
    int ok = 1;
    for (unsigned i = 0; i < options->num_files; i++) {
        if (!flacedit_major_operation_on_file(options->filenames[i], options))
            ok = 0;
    }
    return ok;
}

int flacedit_major_operation_on_file(const char* filename, const FlacEditOptions* options) {
    ChainHolder holder;
    FLAC__Metadata_Chain* chain = holder.chain;
    const size_t length = std::strlen(filename);
    // The length test keeps the pointer from going in front of a name shorter than 4 characters.
    // The comparison is case-sensitive, and other names are read as native FLAC.
    const bool ogg = length >= 4 && std::strcmp(filename + length - 4, ".ogg") == 0;
    const bool read = ogg ? FLAC__metadata_chain_read_ogg(chain, filename)
                          : FLAC__metadata_chain_read(chain, filename);
    if (!read) {
        flacedit_print_chain_error(chain, "%s: ERROR: reading metadata", filename);
        return 0;
    }
    const char* prefix = options->prefix_with_filename == 1 ? filename : nullptr;
    switch (majorKind(options)) {
        case FlacEditOpKind::List:
            return flacedit_list_blocks(prefix, chain, options);
        case FlacEditOpKind::Append:
            std::fprintf(flacedit_messages(), "ERROR: --append not implemented yet\n");
            return 0;
        case FlacEditOpKind::Remove:
            removeBlocks(chain, options, false);
            break;
        case FlacEditOpKind::RemoveAll:
            removeBlocks(chain, options, true);
            break;
        case FlacEditOpKind::MergePadding:
            FLAC__metadata_chain_merge_padding(chain);
            break;
        case FlacEditOpKind::SortPadding:
            FLAC__metadata_chain_sort_padding(chain);
            break;
        default:
            return 0;
    }
    // Removal with padding leaves PADDING blocks where the deleted ones stood. Sorting moves them
    // to the end and merges them into one, which later edits can use as a whole.
    if (options->use_padding)
        FLAC__metadata_chain_sort_padding(chain);
    return flacedit_write_chain(filename, chain, options->use_padding, options->preserve_modtime);
}

// Numbers from all BlockNumber arguments are alternatives, while each type argument has to agree
// as well. With numbers 1 and 3 and PADDING excepted, a VORBIS_COMMENT at 1 is selected, but a
// PADDING block at 3 is not. Without such arguments every block is selected.
int flacedit_block_selected(const FlacEditOptions* options, const FLAC__StreamMetadata* block,
                            unsigned block_number) {
    bool anyNumbers = false, numberMatches = false;
    bool typeMatches = true;
    for (unsigned i = 0; i < options->args.num_arguments; i++) {
        const FlacEditArgument& arg = options->args.arguments[i];
        if (arg.kind == FlacEditArgKind::BlockNumber) {
            anyNumbers = true;
            const auto& list = arg.argument.block_number;
            for (unsigned j = 0; j < list.num_entries; j++) {
                if (list.entries[j] == block_number)
                    numberMatches = true;
            }
        } else if (arg.kind == FlacEditArgKind::BlockType) {
            // The conditions add up across arguments: two BlockType arguments with different types
            // select nothing, whereas one argument listing both types selects either.
            typeMatches = typeMatches && typeListed(arg, block);
        } else if (arg.kind == FlacEditArgKind::ExceptBlockType) {
            typeMatches = typeMatches && !typeListed(arg, block);
        }
    }
    return (!anyNumbers || numberMatches) && typeMatches ? 1 : 0;
}

// filename is the line prefix and may be null. Numbering starts at 0 with the first block, which
// the do-while loop tests before it steps.
int flacedit_list_blocks(const char* filename, FLAC__Metadata_Chain* chain,
                         const FlacEditOptions* options) {
    FlacIterator h(chain);
    unsigned number = 0;
    do {
        const FLAC__StreamMetadata* block = FLAC__metadata_iterator_get_block(h.it);
        if (!block) {
            std::fprintf(flacedit_messages(), "%s: ERROR: couldn't get block from chain\n",
                         filename ? filename : "");
            return 0;
        }
        // The raw flag is the reverse of utf8_convert: comment text is passed on as stored unless
        // conversion was asked for.
        if (flacedit_block_selected(options, block, number))
            flacedit_write_block_listing(filename, block, number, options->utf8_convert ? 0 : 1,
                                         options->application_data_format_is_hexdump);
        number++;
    } while (FLAC__metadata_iterator_next(h.it));
    return 1;
}

void flacedit_write_block_listing(const char* filename, const FLAC__StreamMetadata* block,
                                  unsigned block_number, int raw, int hexdump_application) {
    const Lines line(filename);
    const unsigned type = static_cast<unsigned>(block->type);
    line("METADATA block #%u\n", block_number);
    // Type values above PICTURE have no entry used here; they print as UNKNOWN and reach the
    // default case, which dumps their contents.
    line("  type: %u (%s)\n", type,
         type <= FLAC__METADATA_TYPE_PICTURE ? FLAC__MetadataTypeString[type] : "UNKNOWN");
    line("  is last: %s\n", block->is_last ? "true" : "false");
    line("  length: %u\n", block->length);
    switch (block->type) {
        case FLAC__METADATA_TYPE_STREAMINFO:
            listStreaminfo(line, block->data.stream_info);
            break;
        case FLAC__METADATA_TYPE_PADDING:
            break;
        case FLAC__METADATA_TYPE_APPLICATION: {
            const auto& app = block->data.application;
            line("  application ID: ");
            for (const FLAC__byte b : app.id) std::printf("%02x", b);
            std::printf("\n");
            line("  data contents:\n");
            // The block's length counts the 4-byte id before the data.
            const unsigned length = block->length >= 4 ? block->length - 4 : 0;
            if (app.data && length > 0) {
                // Without the hexdump option the bytes go to stdout exactly as stored, with no
                // prefix and no newline after them.
                if (hexdump_application)
                    flacedit_hexdump(filename, app.data, length, "    ");
                else
                    std::fwrite(app.data, 1, length, stdout);
            }
            break;
        }
        case FLAC__METADATA_TYPE_SEEKTABLE: {
            const auto& st = block->data.seek_table;
            line("  seek points: %u\n", st.num_points);
            for (unsigned i = 0; i < st.num_points; i++) {
                const auto& p = st.points[i];
                // A placeholder holds the highest 64-bit number as its sample and has no position,
                // so a word is printed instead of figures.
                if (p.sample_number == FLAC__STREAM_METADATA_SEEKPOINT_PLACEHOLDER)
                    line("    point %u: PLACEHOLDER\n", i);
                else
                    line("    point %u: sample_number=%" PRIu64 ", stream_offset=%" PRIu64
                         ", frame_samples=%u\n",
                         i, static_cast<uint64_t>(p.sample_number),
                         static_cast<uint64_t>(p.stream_offset), p.frame_samples);
            }
            break;
        }
        case FLAC__METADATA_TYPE_VORBIS_COMMENT: {
            const auto& vc = block->data.vorbis_comment;
            line("  vendor string: ");
            // Null is passed as the prefix because line has already printed it at the start of
            // this same line.
            flacedit_write_comment_entry(nullptr, vc.vendor_string, raw, stdout);
            line("  comments: %u\n", vc.num_comments);
            for (unsigned i = 0; i < vc.num_comments; i++) {
                line("    comment[%u]: ", i);
                flacedit_write_comment_entry(nullptr, vc.comments[i], raw, stdout);
            }
            break;
        }
        case FLAC__METADATA_TYPE_CUESHEET:
            listCuesheet(line, block->data.cue_sheet);
            break;
        case FLAC__METADATA_TYPE_PICTURE:
            listPicture(filename, line, block->data.picture);
            break;
        default:
            line("  data contents:\n");
            if (block->data.unknown.data && block->length > 0)
                flacedit_hexdump(filename, block->data.unknown.data, block->length, "    ");
            break;
    }
}
