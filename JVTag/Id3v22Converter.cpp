/*
 * Renames the frames of a parsed ID3v2.2 tag to their 2.3 identifiers and reshapes the two kinds
 * whose contents differ. convert() walks the frames in order and hands them one by one to
 * convertFrame(), which looks the identifier up through idOf() and rebuilds the data of pictures
 * and links. A refused frame leaves its old identifier in unconverted_, which is emptied when a
 * conversion starts and so describes the last call.
 */
#include "JVTag/Id3v22Converter.h"

#include <algorithm>
#include <cctype>

namespace {

using Frame = Id3v2Frames::Frame;

struct IdPair {
    const char* id22;
    const char* id23;
};

// Every 2.2 identifier with a 2.3 form: those of the 2.2 standard, then those iTunes writes.
constexpr IdPair kIds[] = {
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"},
    {"EQU", "EQUA"}, {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"LNK", "LINK"}, {"MCI", "MCDI"},
    {"MLL", "MLLT"}, {"PIC", "APIC"}, {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"},
    {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"}, {"TBP", "TBPM"}, {"TCM", "TCOM"},
    {"TCO", "TCON"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"}, {"TEN", "TENC"},
    {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"},
    {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"},
    {"TOT", "TOAL"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"},
    {"TPA", "TPOS"}, {"TPB", "TPUB"}, {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"},
    {"TSI", "TSIZ"}, {"TSS", "TSSE"}, {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"},
    {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"}, {"ULT", "USLT"},
    {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"},
    {"WPB", "WPUB"}, {"WXX", "WXXX"}, {"TCP", "TCMP"}, {"TST", "TSOT"}, {"TSA", "TSOA"},
    {"TSP", "TSOP"}, {"TS2", "TSO2"}, {"TSC", "TSOC"}, {"GP1", "GRP1"}, {"MVN", "MVNM"},
    {"MVI", "MVIN"},
};

// The MIME type of a 2.2 picture's image format; "-->" (the picture is a link) stays.
std::string mimeOf(const std::string& format) {
    if (format == "-->")
        return format;
    // The comparison ignores case: "JPG" and "jpg" both give "image/jpeg", the one format whose
    // MIME name differs from its letters, while "PNG" simply gives "image/png".
    std::string lower;
    for (char c : format) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "jpg" ? "image/jpeg" : "image/" + lower;
}

}  // namespace

std::string Id3v22Converter::idOf(std::string_view id22) {
    for (const IdPair& pair : kIds) {
        if (id22 == pair.id22)
            return pair.id23;
    }
    return std::string();
}

bool Id3v22Converter::convertFrame(const Frame& frame, Frame& out) const {
    // Flags are 0 because a 2.2 frame header has none to carry over.
    out = Frame{idOf(frame.id), 0, frame.data};
    if (out.id.empty())
        return false;
    if (out.id == "APIC") {
        // Encoding, image format (three bytes), then what APIC holds after its MIME type.
        if (frame.data.size() < 4)
            return false;
        const std::string format = frame.data.substr(1, 3);
        // The bytes 00 "PNG" 03 ... become 00 "image/png" 00 03 ...: the fixed three letters turn
        // into a text of varying length, which therefore needs a closing zero byte.
        out.data = frame.data.substr(0, 1) + mimeOf(format) + '\0' + frame.data.substr(4);
    } else if (out.id == "LINK") {
        // The linked frame's identifier, then the URL and the rest as they are.
        const std::string linked = frame.data.size() >= 3 ? idOf(frame.data.substr(0, 3)) : "";
        // Data shorter than three bytes also gives an empty identifier, so this one test protects
        // the substr(3) below as well.
        if (linked.empty())
            return false;
        out.data = linked + frame.data.substr(3);
    }
    return true;
}

std::vector<Frame> Id3v22Converter::convert(const std::vector<Frame>& frames) {
    unconverted_.clear();
    std::vector<Frame> out;
    for (const Frame& frame : frames) {
        Frame converted;
        if (convertFrame(frame, converted)) {
            out.push_back(std::move(converted));
        } else if (std::find(unconverted_.begin(), unconverted_.end(), frame.id) ==
                   unconverted_.end()) {
            unconverted_.push_back(frame.id);
        }
    }
    return out;
}
