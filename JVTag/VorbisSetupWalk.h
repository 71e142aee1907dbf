// The modes of a Vorbis setup header, found by walking the whole header from its start
// without keeping anything: codebooks, time transforms, floors, residues and mappings are
// only measured to be passed over, and checked as far as that costs nothing (sync patterns,
// types, reserved bits, the numbers the mappings and modes refer to, the framing bit). No
// codebook is unpacked and no decoder table is built.
#pragma once

#include <string>
#include <vector>

class VorbisSetupWalk {
public:
    // The block flag of each mode in order; false when the header does not walk to its
    // modes and framing bit.
    static bool modes(const std::string& setup, int channels, std::vector<bool>& blockFlags);
};
