// A libFLAC metadata iterator over a chain, released with its scope. The chain must outlive
// it. Running out of memory ends the process, as everywhere in the editor.
#pragma once

#include <FLAC/metadata.h>

#include "JVTag/flacedit/FlacEditOperations.h"

class FlacIterator {
public:
    explicit FlacIterator(FLAC__Metadata_Chain* chain) : it(FLAC__metadata_iterator_new()) {
        if (!it)
            flacedit_die("out of memory allocating iterator");
        FLAC__metadata_iterator_init(it, chain);
    }
    ~FlacIterator() { FLAC__metadata_iterator_delete(it); }
    FlacIterator(const FlacIterator&) = delete;
    FlacIterator& operator=(const FlacIterator&) = delete;

    FLAC__Metadata_Iterator* const it;
};
