/*
 * Carries out the shorthand edits on whole metadata blocks, working on a chain that the caller has
 * read and may write back when 1 is returned. Cue sheets, pictures and padding are built outside
 * the chain, checked where the format has rules for them, and then handed to it. Seek points need
 * a full decode: a sorted template in the chain's table is filled in frame by frame through a
 * state struct shared with the decoder callbacks. ReplayGain stands apart, taking file names
 * instead of a chain and storing its results in the files itself.
 */
#include "JVTag/flacedit/FlacEditBlockOps.h"

#include <FLAC/stream_decoder.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "JVTag/flacedit/FlacCueSheetText.h"
#include "JVTag/flacedit/FlacEditOperations.h"
#include "JVTag/flacedit/FlacEditUsage.h"
#include "JVTag/flacedit/FlacIterator.h"
#include "JVTag/flacedit/FlacPictureArgs.h"
#include "JVTag/flacedit/FlacReplayGain.h"
#include "JVTag/flacedit/FlacSeekPoints.h"

namespace {

void toLastBlock(FLAC__Metadata_Iterator* it) {
    while (FLAC__metadata_iterator_next(it)) {
    }
}

// The result points into the chain, which keeps ownership. Null makes the callers stop, since they
// cannot go on without the sample count.
const FLAC__StreamMetadata* findStreaminfo(FLAC__Metadata_Chain* chain) {
    FlacIterator h(chain);
    do {
        if (FLAC__metadata_iterator_get_block_type(h.it) == FLAC__METADATA_TYPE_STREAMINFO)
            return FLAC__metadata_iterator_get_block(h.it);
    } while (FLAC__metadata_iterator_next(h.it));
    return nullptr;
}

// Returns the first block of the type, still owned by the chain: it may be edited in place, as
// flacedit_add_seekpoints does with its table, but must not be deleted by the caller.
FLAC__StreamMetadata* findBlock(FLAC__Metadata_Chain* chain, FLAC__MetadataType type) {
    FlacIterator h(chain);
    do {
        if (FLAC__metadata_iterator_get_block_type(h.it) == type)
            return FLAC__metadata_iterator_get_block(h.it);
    } while (FLAC__metadata_iterator_next(h.it));
    return nullptr;
}

// Inserts block after the chain's last block; the chain owns it on success, else it is
// deleted here.
bool appendBlock(FLAC__Metadata_Chain* chain, FLAC__StreamMetadata* block) {
    FlacIterator h(chain);
    // A new iterator starts at the first block; inserting without this step would put the block
    // near the front.
    toLastBlock(h.it);
    if (FLAC__metadata_iterator_insert_block_after(h.it, block))
        return true;
    FLAC__metadata_object_delete(block);
    return false;
}

// Adds one sample number and a semicolon to a heap string. A null *description counts as empty,
// since realloc then allocates afresh. For example, "100;" and sample 588 give "100;588;".
void appendToDescription(char** description, FLAC__uint64 sample) {
    // The largest 64-bit value has 20 digits, so semicolon and terminator included at most 22
    // bytes are used and no number is cut short.
    char item[32];
    std::snprintf(item, sizeof item, "%" PRIu64 ";", sample);
    const size_t old = *description ? std::strlen(*description) : 0;
    auto* grown = static_cast<char*>(std::realloc(*description, old + std::strlen(item) + 1));
    if (!grown)
        flacedit_die("out of memory allocating space for option list");
    std::memcpy(grown + old, item, std::strlen(item) + 1);
    *description = grown;
}

// Parses a cue sheet, checks it and appends it. From a successful parse until appendBlock the
// block belongs to this function, so an exit in between has to delete it. A null seekpoints means
// that no seek points are wanted for the indices.
int importCuesheet(const char* filename, FLAC__Metadata_Chain* chain, const char* importName,
                   bool cdda, FLAC__uint64 total, FlacEditOperation* seekpoints, int* changed) {
    if (findBlock(chain, FLAC__METADATA_TYPE_CUESHEET)) {
        std::fprintf(flacedit_messages(), "%s: ERROR: FLAC file already has CUESHEET block\n",
                     filename);
        return 0;
    }
    FILE* in = flacedit_open_import(filename, importName);
    if (!in)
        return 0;
    const bool fromStdin = in == stdin;
    const char* error = nullptr;
    unsigned line = 0;
    FLAC__StreamMetadata* block = parse_cue_sheet_text(in, cdda, total, &error, &line);
    if (!fromStdin)
        std::fclose(in);
    if (!block) {
        std::fprintf(flacedit_messages(),
                     "%s: ERROR: while parsing cuesheet \"%s\" on line %u: %s\n", filename,
                     importName, line, error);
        return 0;
    }
    const char* violation = nullptr;
    // The general rules are binding: a sheet that breaks them is dropped. The stricter CD rules
    // below decide only whether the sheet may call itself a CD sheet.
    if (!FLAC__format_cuesheet_is_legal(&block->data.cue_sheet, false, &violation)) {
        std::fprintf(flacedit_messages(), "%s: ERROR parsing cuesheet \"%s\": %s\n", filename,
                     importName, violation);
        FLAC__metadata_object_delete(block);
        return 0;
    }
    // CD rules want, among other things, track offsets on sector limits of 588 samples (44100 /
    // 75). An offset of 1000 fails that but is legal in a plain FLAC cue sheet, so the block is
    // kept with is_cd cleared.
    if (cdda && !FLAC__format_cuesheet_is_legal(&block->data.cue_sheet, true, &violation)) {
        std::fprintf(flacedit_messages(),
                     "%s: WARNING cuesheet \"%s\" is not audio CD compliant: %s\n", filename,
                     importName, violation);
        block->data.cue_sheet.is_cd = false;
    }
    if (seekpoints) {
        const auto& cs = block->data.cue_sheet;
        // Index offsets are relative to their track, so the two are added: a track at 13230000
        // with indices at 0 and 88200 appends "13230000;13318200;". A track without indices, such
        // as the lead-out, adds nothing.
        for (unsigned t = 0; t < cs.num_tracks; t++) {
            for (unsigned i = 0; i < cs.tracks[t].num_indices; i++)
                appendToDescription(&seekpoints->argument.add_seekpoint.description,
                                    cs.tracks[t].offset + cs.tracks[t].indices[i].offset);
        }
    }
    if (!appendBlock(chain, block)) {
        flacedit_print_chain_error(chain, "%s: ERROR: adding new CUESHEET block to metadata",
                                   filename);
        return 0;
    }
    *changed = 1;
    return 1;
}

// Leaves the chain as it is, so there is no changed flag to set. The block is looked up first, so
// that without a cue sheet the export is not even opened.
int exportCuesheet(const char* filename, FLAC__Metadata_Chain* chain, const char* exportName) {
    const FLAC__StreamMetadata* block = findBlock(chain, FLAC__METADATA_TYPE_CUESHEET);
    if (!block) {
        std::fprintf(flacedit_messages(), "%s: ERROR: FLAC file has no CUESHEET block\n", filename);
        return 0;
    }
    FILE* out = flacedit_open_export(filename, exportName, "w");
    if (!out)
        return 0;
    const std::string reference = std::string("\"") + filename + "\" FLAC";
    write_cue_sheet_text(out, block, reference.c_str());
    return flacedit_close_export(filename, exportName, out);
}

// Builds a PICTURE block from the specification, validates it, appends it and then checks the icon
// limits over the whole chain. A return of 0 can come after *changed was set and the block was
// added, so the caller has to go by the return value before writing.
int importPicture(const char* filename, FLAC__Metadata_Chain* chain, const char* description,
                  int* changed) {
    if (!*description) {
        std::fprintf(flacedit_messages(), "%s: ERROR: empty picture specification\n", filename);
        return 0;
    }
    const char* error = nullptr;
    FLAC__StreamMetadata* block = load_picture_block(description, &error);
    if (!block) {
        std::fprintf(flacedit_messages(),
                     "%s: ERROR: while parsing picture specification \"%s\": %s\n", filename,
                     description, error);
        return 0;
    }
    if (!FLAC__format_picture_is_legal(&block->data.picture, &error)) {
        std::fprintf(flacedit_messages(),
                     "%s: ERROR: new PICTURE block for \"%s\" is illegal: %s\n", filename,
                     description, error);
        FLAC__metadata_object_delete(block);
        return 0;
    }
    if (!appendBlock(chain, block)) {
        flacedit_print_chain_error(chain, "%s: ERROR: adding new PICTURE block to metadata",
                                   filename);
        return 0;
    }
    *changed = 1;
    // Counting after the append covers old and new pictures in one pass: a type 1 icon in the file
    // and another being imported make icons 2, and the import fails.
    unsigned icons = 0, otherIcons = 0;
    FlacIterator h(chain);
    do {
        // In a do-while loop continue jumps to the condition, so the iterator still moves on past
        // blocks of other types.
        if (FLAC__metadata_iterator_get_block_type(h.it) != FLAC__METADATA_TYPE_PICTURE)
            continue;
        const auto type = FLAC__metadata_iterator_get_block(h.it)->data.picture.type;
        if (type == FLAC__STREAM_METADATA_PICTURE_TYPE_FILE_ICON_STANDARD)
            icons++;
        else if (type == FLAC__STREAM_METADATA_PICTURE_TYPE_FILE_ICON)
            otherIcons++;
    } while (FLAC__metadata_iterator_next(h.it));
    if (icons > 1) {
        flacedit_print_chain_error(chain,
                                   "%s: ERROR: FLAC stream can only have one 32x32 standard icon "
                                   "(type=1) PICTURE block",
                                   filename);
        return 0;
    }
    if (otherIcons > 1) {
        flacedit_print_chain_error(
            chain, "%s: ERROR: FLAC stream can only have one icon (type=2) PICTURE block",
            filename);
        return 0;
    }
    return 1;
}

int exportPicture(const char* filename, FLAC__Metadata_Chain* chain,
                  const FlacEditExportPictureArg& arg, const FlacEditOptions* options) {
    const FLAC__StreamMetadata* picture = nullptr;
    // -1 stands for any picture, so the first one is taken. Of a list of block numbers only the
    // first entry counts, and an empty list leaves -1 in place.
    int wanted = -1;
    if (arg.block_number_argument >= 0) {
        const auto& numbers =
            options->args.arguments[arg.block_number_argument].argument.block_number;
        if (numbers.num_entries > 0)
            wanted = static_cast<int>(numbers.entries[0]);
    }
    FlacIterator h(chain);
    // Counts blocks of every type from 0, not just pictures. With STREAMINFO, VORBIS_COMMENT and
    // PICTURE in that order, wanted 2 finds the picture, while wanted 1 ends in the error for
    // block #1.
    int number = 0;
    do {
        if (FLAC__metadata_iterator_get_block_type(h.it) == FLAC__METADATA_TYPE_PICTURE &&
            (wanted < 0 || number == wanted)) {
            picture = FLAC__metadata_iterator_get_block(h.it);
            break;
        }
        number++;
    } while (FLAC__metadata_iterator_next(h.it));
    if (!picture) {
        if (wanted < 0)
            std::fprintf(flacedit_messages(), "%s: ERROR: FLAC file has no PICTURE block\n",
                         filename);
        else
            std::fprintf(flacedit_messages(),
                         "%s: ERROR: FLAC file has no PICTURE block at block #%d\n", filename,
                         wanted);
        return 0;
    }
    FILE* out = flacedit_open_export(filename, arg.file_name, "wb");
    if (!out)
        return 0;
    const bool toStdout = out == stdout;
    const auto& p = picture->data.picture;
    bool ok = std::fwrite(p.data, 1, p.data_length, out) == p.data_length;
    // Flush and close stand before ok in the conditions so that they run even after a short write;
    // with ok first, a failed write would leave the file open. stdout is flushed but stays open
    // for the rest of the process.
    if (toStdout)
        ok = std::fflush(out) == 0 && ok;
    else
        ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fprintf(flacedit_messages(), "%s: ERROR: writing PICTURE data to file\n", filename);
        return 0;
    }
    return 1;
}

// State handed to both decoder callbacks through the client pointer. It lives on the stack of
// placeSeekpoints, so the decoder must be finished with it before that function returns.
struct SeekDecode {
    FLAC__StreamMetadata* table = nullptr;
    unsigned next = 0;  // first template point not yet placed
    // Byte position of the first audio frame, the origin from which seek offsets are counted.
    FLAC__uint64 firstFrame = 0;
    // Byte position at which the current frame begins, taken from the end of the frame before.
    FLAC__uint64 frameStart = 0;
    // Samples decoded before the current frame, and so that frame's first sample number.
    FLAC__uint64 samples = 0;
    bool noPosition = false;
    bool error = false;
    FLAC__StreamDecoderErrorStatus errorStatus = FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC;
};

// Runs once per decoded frame, in stream order, and moves each template point inside the frame to
// the frame's first sample. The audio itself is ignored. With 4096-sample frames the second frame
// covers samples 4096 to 8191, so a point at 5000 becomes sample 4096 with frame_samples 4096.
FLAC__StreamDecoderWriteStatus seekFrame(const FLAC__StreamDecoder* decoder,
                                         const FLAC__Frame* frame, const FLAC__int32* const[],
                                         void* client) {
    auto* s = static_cast<SeekDecode*>(client);
    FLAC__uint64 end = 0;
    // The frame has been read in full by now, so this position is its end and thus the start of
    // the next frame.
    if (!FLAC__stream_decoder_get_decode_position(decoder, &end)) {
        s->noPosition = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const FLAC__uint64 first = s->samples;
    const FLAC__uint64 last = first + frame->header.blocksize;
    auto& st = s->table->data.seek_table;
    // The template is sorted, placeholders last: points are placed in one pass.
    while (s->next < st.num_points) {
        auto& point = st.points[s->next];
        if (point.sample_number == FLAC__STREAM_METADATA_SEEKPOINT_PLACEHOLDER ||
            point.sample_number >= last)
            break;
        if (point.sample_number >= first) {
            point.sample_number = first;
            // Counting from the first frame keeps the offset right when the metadata in front of
            // the audio grows or shrinks.
            point.stream_offset = s->frameStart - s->firstFrame;
            point.frame_samples = frame->header.blocksize;
        }
        // The loop goes on within the same frame, so points at 5000 and 6000 both become 4096; the
        // sort in flacedit_add_seekpoints deals with the double.
        s->next++;
    }
    s->samples = last;
    s->frameStart = end;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// Keeps the first status, since later ones may just follow from it. Decoding is not stopped here:
// libFLAC can resync and reach the end, so placeSeekpoints has to test error even when the decode
// calls succeeded.
void seekError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client) {
    auto* s = static_cast<SeekDecode*>(client);
    if (!s->error) {
        s->error = true;
        s->errorStatus = status;
    }
}

// Decodes the file on disk, not the chain, to turn the template's sample numbers into frame
// positions. The table has to be sorted beforehand, and after a false return it may be only partly
// filled.
bool placeSeekpoints(const char* filename, FLAC__StreamMetadata* table) {
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (!decoder) {
        std::fprintf(flacedit_messages(),
                     "%s: ERROR (--add-seekpoint) creating the decoder instance\n", filename);
        return false;
    }
    // Decoder settings are accepted only before the init call. The MD5 sum plays no part in
    // finding frame positions, and no metadata callback is given.
    FLAC__stream_decoder_set_md5_checking(decoder, false);
    FLAC__stream_decoder_set_metadata_ignore_all(decoder);
    SeekDecode s;
    s.table = table;
    const FLAC__StreamDecoderInitStatus init =
        FLAC__stream_decoder_init_file(decoder, filename, seekFrame, nullptr, seekError, &s);
    bool ok = init == FLAC__STREAM_DECODER_INIT_STATUS_OK;
    if (!ok) {
        std::fprintf(flacedit_messages(),
                     "%s: ERROR (--add-seekpoint) initializing the decoder instance (%s)\n",
                     filename, FLAC__StreamDecoderInitStatusString[init]);
    } else {
        // With the metadata read, the decoder stands at the first audio frame, which gives the
        // base for offsets. frameStart needs the same value before seekFrame is first called.
        ok = FLAC__stream_decoder_process_until_end_of_metadata(decoder) &&
             FLAC__stream_decoder_get_decode_position(decoder, &s.firstFrame);
        s.frameStart = s.firstFrame;
        ok = ok && FLAC__stream_decoder_process_until_end_of_stream(decoder);
        // Tested first because an abort from seekFrame also makes the decode call fail, and the
        // general message would then hide the cause.
        if (s.noPosition) {
            std::fprintf(flacedit_messages(), "%s: ERROR (--add-seekpoint) decoding file\n",
                         filename);
            ok = false;
        } else if (s.error) {
            std::fprintf(flacedit_messages(), "%s: ERROR (--add-seekpoint) decoding file (%u:%s)\n",
                         filename, static_cast<unsigned>(s.errorStatus),
                         FLAC__StreamDecoderErrorStatusString[s.errorStatus]);
            ok = false;
        } else if (!ok) {
            std::fprintf(flacedit_messages(), "%s: ERROR (--add-seekpoint) decoding file (%s)\n",
                         filename,
                         FLAC__StreamDecoderStateString[FLAC__stream_decoder_get_state(decoder)]);
        }
        FLAC__stream_decoder_finish(decoder);
    }
    FLAC__stream_decoder_delete(decoder);
    return ok;
}

}  // namespace

int flacedit_cuesheet_operation(const char* filename, FLAC__Metadata_Chain* chain,
                                const FlacEditOperation& op, FlacEditOptions* options,
                                int* changed) {
    const FLAC__StreamMetadata* info = findStreaminfo(chain);
    if (!info) {
        std::fprintf(flacedit_messages(), "%s: ERROR: FLAC stream has no STREAMINFO block\n",
                     filename);
        return 0;
    }
    const auto& si = info->data.stream_info;
    // Zero means an unknown length in STREAMINFO, and a cue sheet's lead-out track needs the
    // length.
    if (si.total_samples == 0) {
        std::fprintf(flacedit_messages(),
                     "%s: ERROR: FLAC file must have total_samples set in STREAMINFO in order to "
                     "import/export cuesheet\n",
                     filename);
        return 0;
    }
    // Mono counts as CD audio as well as stereo. A 48000 Hz or 24-bit file gets false, and
    // importCuesheet then skips the CD check.
    const bool cdda = (si.channels == 1 || si.channels == 2) && si.bits_per_sample == 16 &&
                      si.sample_rate == 44100;
    if (op.kind == FlacEditOpKind::ExportCuesheetTo)
        return exportCuesheet(filename, chain, op.argument.file.file_name);
    // An index into the operation list, negative when no add-seekpoint operation is tied to this
    // import.
    const int link = op.argument.import_cuesheet.add_seekpoint_operation;
    FlacEditOperation* seekpoints = link >= 0 ? &options->ops.operations[link] : nullptr;
    return importCuesheet(filename, chain, op.argument.import_cuesheet.file_name, cdda,
                          si.total_samples, seekpoints, changed);
}

// A kind other than ImportPictureFrom is taken as an export, so callers must pass picture
// operations only.
int flacedit_picture_operation(const char* filename, FLAC__Metadata_Chain* chain,
                               const FlacEditOperation& op, const FlacEditOptions* options,
                               int* changed) {
    if (op.kind == FlacEditOpKind::ImportPictureFrom)
        return importPicture(filename, chain, op.argument.import_picture.description, changed);
    return exportPicture(filename, chain, op.argument.export_picture, options);
}

// The order of steps matters: the template supplies sample numbers, decoding fills in positions,
// and the sort comes last because placing can create doubles. The table is edited inside the
// chain, so after a return of 0 it may hold unplaced points and the chain must not be written.
int flacedit_add_seekpoints(const char* filename, FLAC__Metadata_Chain* chain, const char* points,
                            int* changed) {
    const FLAC__StreamMetadata* info = findStreaminfo(chain);
    if (!info || info->data.stream_info.total_samples == 0) {
        std::fprintf(flacedit_messages(),
                     "%s: ERROR: cannot add seekpoints because STREAMINFO block does not specify "
                     "total_samples\n",
                     filename);
        return 0;
    }
    const auto& si = info->data.stream_info;
    FLAC__StreamMetadata* table = findBlock(chain, FLAC__METADATA_TYPE_SEEKTABLE);
    if (!table) {
        table = FLAC__metadata_object_new(FLAC__METADATA_TYPE_SEEKTABLE);
        if (!table)
            flacedit_die("out of memory allocating SEEKTABLE block");
        // The new iterator stands on the first block, so a new table goes directly behind it,
        // unlike the blocks that appendBlock puts last.
        FlacIterator h(chain);
        if (!FLAC__metadata_iterator_insert_block_after(h.it, table)) {
            FLAC__metadata_object_delete(table);
            flacedit_print_chain_error(chain, "%s: ERROR: adding new SEEKTABLE block to metadata",
                                       filename);
            return 0;
        }
    }
    if (!seek_points_to_template(points, si.total_samples, si.sample_rate, table)) {
        std::fprintf(flacedit_messages(),
                     "%s: ERROR (internal) preparing seektable with seekpoints\n", filename);
        return 0;
    }
    if (!placeSeekpoints(filename, table))
        return 0;
    // Points that landed in the same frame become placeholders at the end.
    FLAC__format_seektable_sort(&table->data.seek_table);
    *changed = 1;
    return 1;
}

// length counts the contents only; the 4-byte block header comes on top, so 1000 takes 1004 bytes
// in the file. Padding carries no data to allocate, so setting the length is enough.
int flacedit_add_padding(const char* filename, FLAC__Metadata_Chain* chain, unsigned length,
                         int* changed) {
    FLAC__StreamMetadata* padding = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING);
    if (!padding)
        flacedit_die("out of memory allocating PADDING block");
    padding->length = length;
    if (!appendBlock(chain, padding)) {
        flacedit_print_chain_error(chain, "%s: ERROR: adding new PADDING block to metadata",
                                   filename);
        return 0;
    }
    *changed = 1;
    return 1;
}

// Works in three passes: check all files, measure all, then store. The album values depend on
// every file, so none can be tagged before the last is measured. An empty list counts as success.
int flacedit_add_replay_gain(char** filenames, unsigned num_files, int preserve_modtime) {
    if (num_files == 0)
        return 1;
    unsigned rate = 0, bits = 0, channels = 0;
    for (unsigned i = 0; i < num_files; i++) {
        FLAC__StreamMetadata info;
        if (!FLAC__metadata_get_streaminfo(filenames[i], &info)) {
            std::fprintf(flacedit_messages(),
                         "%s: ERROR: can't open file or get STREAMINFO block\n", filenames[i]);
            return 0;
        }
        const auto& si = info.data.stream_info;
        if (i == 0) {
            rate = si.sample_rate;
            bits = si.bits_per_sample;
            channels = si.channels;
        } else if (si.sample_rate != rate) {
            std::fprintf(flacedit_messages(),
                         "%s: ERROR: sample rate of %u Hz does not match previous files' %u Hz\n",
                         filenames[i], si.sample_rate, rate);
            return 0;
        } else if (si.bits_per_sample != bits) {
            std::fprintf(flacedit_messages(),
                         "%s: ERROR: resolution of %u bps does not match previous files' %u bps\n",
                         filenames[i], si.bits_per_sample, bits);
            return 0;
        } else if (si.channels != channels) {
            std::fprintf(flacedit_messages(),
                         "%s: ERROR: # channels (%u) does not match previous files' (%u)\n",
                         filenames[i], si.channels, channels);
            return 0;
        }
        if (!gain_rate_is_supported(si.sample_rate)) {
            std::fprintf(flacedit_messages(), "%s: ERROR: sample rate of %u Hz is not supported\n",
                         filenames[i], si.sample_rate);
            return 0;
        }
        if (si.channels != 1 && si.channels != 2) {
            std::fprintf(flacedit_messages(),
                         "%s: ERROR: # of channels (%u) is not supported, must be 1 or 2\n",
                         filenames[i], si.channels);
            return 0;
        }
    }
    // Has to come before the first measure_file_gain, and gain_take_album after the last, since
    // the album values build up across those calls.
    if (!gain_start(rate)) {
        std::fprintf(flacedit_messages(), "internal error\n");
        return 0;
    }
    std::vector<float> titleGain(num_files), titlePeak(num_files);
    for (unsigned i = 0; i < num_files; i++) {
        if (const char* error = measure_file_gain(filenames[i], &titleGain[i], &titlePeak[i])) {
            std::fprintf(flacedit_messages(), "%s: ERROR: during analysis (%s)\n", filenames[i],
                         error);
            return 0;
        }
    }
    float albumGain = 0, albumPeak = 0;
    gain_take_album(&albumGain, &albumPeak);
    // A failure stops the loop with the earlier files already tagged: if the third of five fails,
    // two are done and the last two are not touched.
    for (unsigned i = 0; i < num_files; i++) {
        if (const char* error = store_gain_to_file(filenames[i], albumGain, albumPeak, titleGain[i],
                                                   titlePeak[i], preserve_modtime)) {
            std::fprintf(flacedit_messages(), "%s: ERROR: writing tags (%s)\n", filenames[i],
                         error);
            return 0;
        }
    }
    return 1;
}
