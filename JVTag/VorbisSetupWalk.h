// The count of modes of a Vorbis setup header, found by walking the whole header from its
// start without keeping anything: codebooks, time transforms, floors, residues and mappings
// are only measured to be passed over. Slower than reading the modes from the end, so only
// asked when that reading leaves the count in doubt and the doubt matters.
#pragma once

#include <cstddef>
#include <string>

class VorbisSetupWalk {
public:
    // False when the header does not walk to its modes and framing bit.
    static bool countModes(const std::string& setup, int channels, size_t& count);
};
