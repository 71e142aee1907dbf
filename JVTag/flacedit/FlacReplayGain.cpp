#include "JVTag/flacedit/FlacReplayGain.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <locale.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kYuleOrder = 10;
constexpr int kButterOrder = 2;
constexpr int kHistory = 10;
constexpr size_t kHistogramSize = 12000;
constexpr size_t kBlock = 2048;

// Equal-loudness filter (10th-order Yule-Walker) and 150 Hz high-pass (2nd-order
// Butterworth) coefficients of the ReplayGain 1.0 reference analysis; b feeds forward,
// a back. Single precision, as the reference keeps them.
struct RateFilter {
    unsigned rate;
    float yuleB[kYuleOrder + 1];
    float yuleA[kYuleOrder + 1];
    float butterB[kButterOrder + 1];
    float butterA[kButterOrder + 1];
};

// Highest rate first. The four rates between the classic ones (37800, 36000, 28000, 18900)
// carry the published values of the same design; faster streams use these filters on every
// second, fourth, ... sample (see findFilter).
const RateFilter kFilters[] = {
    {48000,
     {0.03857599435200f, -0.02160367184185f, -0.00123395316851f, -0.00009291677959f,
      -0.01655260341619f, 0.02161526843274f, -0.02074045215285f, 0.00594298065125f,
      0.00306428023191f, 0.00012025322027f, 0.00288463683916f},
     {1.0f, -3.84664617118067f, 7.81501653005538f, -11.34170355132042f, 13.05504219327545f,
      -12.28759895145294f, 9.48293806319790f, -5.87257861775999f, 2.75465861874613f,
      -0.86984376593551f, 0.13919314567432f},
     {0.98621192462708f, -1.97242384925416f, 0.98621192462708f},
     {1.0f, -1.97223372919527f, 0.97261396931306f}},
    {44100,
     {0.05418656406430f, -0.02911007808948f, -0.00848709379851f, -0.00851165645469f,
      -0.00834990904936f, 0.02245293253339f, -0.02596338512915f, 0.01624864962975f,
      -0.00240879051584f, 0.00674613682247f, -0.00187763777362f},
     {1.0f, -3.47845948550071f, 6.36317777566148f, -8.54751527471874f, 9.47693607801280f,
      -8.81498681370155f, 6.85401540936998f, -4.39470996079559f, 2.19611684890774f,
      -0.75104302451432f, 0.13149317958808f},
     {0.98500175787242f, -1.97000351574484f, 0.98500175787242f},
     {1.0f, -1.96977855582618f, 0.97022847566350f}},
    {37800,
     {0.10296717174470f, -0.04877975583256f, -0.02878009075237f, -0.03519509188311f,
      0.02888717172493f, -0.00609872684844f, 0.00209851217112f, 0.00911704668543f,
      0.01154404718589f, -0.00630293688700f, 0.00107527155228f},
     {1.0f, -2.64848054923531f, 3.58406058405771f, -3.83794914179161f, 3.90142345804575f,
      -3.50179818637243f, 2.67085284083076f, -1.82581142372418f, 1.09530368139801f,
      -0.47689017820395f, 0.11171431535905f},
     {0.98252400815195f, -1.96504801630391f, 0.98252400815195f},
     {1.0f, -1.96474258269041f, 0.96535344991740f}},
    {36000,
     {0.11572297028613f, -0.04120916051252f, -0.04977731768022f, -0.01047308680426f,
      0.00750863219157f, 0.00055507694408f, 0.00140344192886f, 0.01286095246036f, 0.00998223033885f,
      -0.00725013810661f, 0.00326503346879f},
     {1.0f, -2.43606802820871f, 3.01907406973844f, -2.90372016038192f, 2.67947188094303f,
      -2.17606479220391f, 1.44912956803015f, -0.87785765549050f, 0.53592202672557f,
      -0.26469344817509f, 0.07495878059717f},
     {0.98165826840326f, -1.96331653680652f, 0.98165826840326f},
     {1.0f, -1.96298008938934f, 0.96365298422371f}},
    {32000,
     {0.15457299681924f, -0.09331049056315f, -0.06247880153653f, 0.02163541888798f,
      -0.05588393329856f, 0.04781476674921f, 0.00222312597743f, 0.03174092540049f,
      -0.01390589421898f, 0.00651420667831f, -0.00881362733839f},
     {1.0f, -2.37898834973084f, 2.84868151156327f, -2.64577170229825f, 2.23697657451713f,
      -1.67148153367602f, 1.00595954808547f, -0.45953458054983f, 0.16378164858596f,
      -0.05032077717131f, 0.02347897407020f},
     {0.97938932735214f, -1.95877865470428f, 0.97938932735214f},
     {1.0f, -1.95835380975398f, 0.95920349965459f}},
    {28000,
     {0.23882392323383f, -0.22007791534089f, -0.06014581950332f, 0.05004458058021f,
      -0.03293111254977f, 0.02348678189717f, 0.04290549799671f, -0.00938141862174f,
      0.00015095146303f, -0.00712601540885f, -0.00626520210162f},
     {1.0f, -2.06894080899139f, 1.76944699577212f, -0.81404732584187f, 0.25418286850232f,
      -0.30340791669762f, 0.35616884070937f, -0.14967310591258f, -0.07024154183279f,
      0.11078404345174f, -0.03551838002425f},
     {0.97647981663949f, -1.95295963327897f, 0.97647981663949f},
     {1.0f, -1.95240635772520f, 0.95351290883275f}},
    {24000,
     {0.30296907319327f, -0.22613988682123f, -0.08587323730772f, 0.03282930172664f,
      -0.00915702933434f, -0.02364141202522f, -0.00584456039913f, 0.06276101321749f,
      -0.00000828086748f, 0.00205861885564f, -0.02950134983287f},
     {1.0f, -1.61273165137247f, 1.07977492259970f, -0.25656257754070f, -0.16276719120440f,
      -0.22638893773906f, 0.39120800788284f, -0.22138138954925f, 0.04500235387352f,
      0.02005851806501f, 0.00302439095741f},
     {0.97531843204928f, -1.95063686409857f, 0.97531843204928f},
     {1.0f, -1.95002759149878f, 0.95124613669835f}},
    {22050,
     {0.33642304856132f, -0.25572241425570f, -0.11828570177555f, 0.11921148675203f,
      -0.07834489609479f, -0.00469977914380f, -0.00589500224440f, 0.05724228140351f,
      0.00832043980773f, -0.01635381384540f, -0.01760176568150f},
     {1.0f, -1.49858979367799f, 0.87350271418188f, 0.12205022308084f, -0.80774944671438f,
      0.47854794562326f, -0.12453458140019f, -0.04067510197014f, 0.08333755284107f,
      -0.04237348025746f, 0.02977207319925f},
     {0.97316523498161f, -1.94633046996323f, 0.97316523498161f},
     {1.0f, -1.94561023566527f, 0.94705070426118f}},
    {18900,
     {0.38412657295385f, -0.44533729608120f, 0.20426638066221f, -0.28031676047946f,
      0.31484202614802f, -0.26078311203207f, 0.12925201224848f, -0.01141164696062f,
      0.03036522115769f, -0.03776339305406f, 0.00692036603586f},
     {1.0f, -1.74403915585708f, 1.96686095832499f, -2.10081452941881f, 1.90753918182846f,
      -1.83814263754422f, 1.36971352214969f, -0.77883609116398f, 0.39266422457649f,
      -0.12529383592986f, 0.05424760697665f},
     {0.96535326815829f, -1.93070653631658f, 0.96535326815829f},
     {1.0f, -1.92950577983524f, 0.93190729279793f}},
    {16000,
     {0.44915256608450f, -0.14351757464547f, -0.22784394429749f, -0.01419140100551f,
      0.04078262797139f, -0.12398163381748f, 0.04097565135648f, 0.10478503600251f,
      -0.01863887810927f, -0.03193428438915f, 0.00541907748707f},
     {1.0f, -0.62820619233671f, 0.29661783706366f, -0.37256372942400f, 0.00213767857124f,
      -0.42029820170918f, 0.22199650564824f, 0.00613424350682f, 0.06747620744683f,
      0.05784820375801f, 0.03222754072173f},
     {0.96454515552826f, -1.92909031105652f, 0.96454515552826f},
     {1.0f, -1.92783286977036f, 0.93034775234268f}},
    {12000,
     {0.56619470757641f, -0.75464456939302f, 0.16242137742230f, 0.16744243493672f,
      -0.18901604199609f, 0.30931782841830f, -0.27562961986224f, 0.00647310677246f,
      0.08647503780351f, -0.03788984554840f, -0.00588215443421f},
     {1.0f, -1.04800335126349f, 0.29156311971249f, -0.26806001042947f, 0.00819999645858f,
      0.45054734505008f, -0.33032403314006f, 0.06739368333110f, -0.04784254229033f,
      0.01639907836189f, 0.01807364323573f},
     {0.96009142950541f, -1.92018285901082f, 0.96009142950541f},
     {1.0f, -1.91858953033784f, 0.92177618768381f}},
    {11025,
     {0.58100494960553f, -0.53174909058578f, -0.14289799034253f, 0.17520704835522f,
      0.02377945217615f, 0.15558449135573f, -0.25344790059353f, 0.01628462406333f,
      0.06920467763959f, -0.03721611395801f, -0.00749618797172f},
     {1.0f, -0.51035327095184f, -0.31863563325245f, -0.20256413484477f, 0.14728154134330f,
      0.38952639978999f, -0.23313271880868f, -0.05246019024463f, -0.02505961724053f,
      0.02442357316099f, 0.01818801111503f},
     {0.95856916599601f, -1.91713833199203f, 0.95856916599601f},
     {1.0f, -1.91542108074780f, 0.91885558323625f}},
    {8000,
     {0.53648789255105f, -0.42163034350696f, -0.00275953611929f, 0.04267842219415f,
      -0.10214864179676f, 0.14590772289388f, -0.02459864859345f, -0.11202315195388f,
      -0.04060034127000f, 0.04788665548180f, -0.02217936801134f},
     {1.0f, -0.25049871956020f, -0.43193942311114f, -0.03424681017675f, -0.04678328784242f,
      0.26408300200955f, 0.15113130533216f, -0.17556493366449f, -0.18823009262115f,
      0.05477720428674f, 0.04704409688120f},
     {0.94597685600279f, -1.89195371200558f, 0.94597685600279f},
     {1.0f, -1.88903307939452f, 0.89487434461664f}},
};

// Both channels of one sample side by side (left, right; a mono signal fills both with the
// same value), so that each filter step works on the two at once.
using SamplePair = float __attribute__((vector_size(8)));
using WidePair = double __attribute__((vector_size(16)));

// The filter buffers: kHistory values carried over from the samples before, then the block
// being filtered. Before each block the last kHistory values move to the front.
struct FilterBuffers {
    SamplePair input[kHistory + kBlock];
    SamplePair stage[kHistory + kBlock];
    SamplePair output[kHistory + kBlock];
};

struct AnalysisState {
    const RateFilter* filter = nullptr;
    unsigned step = 1;  // the filters see every step-th sample
    size_t windowLength = 0;
    FilterBuffers buffers;
    WidePair sum = {0, 0};
    size_t windowCount = 0;
    unsigned titleHistogram[kHistogramSize];
    unsigned albumHistogram[kHistogramSize];
    double titlePeak = 0;
    double albumPeak = 0;
};

AnalysisState state;

void clearFilterMemory() {
    FilterBuffers& f = state.buffers;
    std::fill_n(f.input, kHistory, SamplePair{0, 0});
    std::fill_n(f.stage, kHistory, SamplePair{0, 0});
    std::fill_n(f.output, kHistory, SamplePair{0, 0});
    state.sum = WidePair{0, 0};
    state.windowCount = 0;
}

// The filters of a rate and the step between the samples they see: a rate above the highest
// of the table is halved (rounding down, as the reference analysis does) until it is no
// longer, and takes the filters of the rate it reaches, the step doubling with each halving.
// So 96000 Hz uses the 48000 Hz filters on every second sample and 176400 Hz the 44100 Hz
// filters on every fourth; null for a rate that reaches no rate of the table.
const RateFilter* findFilter(unsigned rate, unsigned& step) {
    step = 1;
    while (rate > kFilters[0].rate) {
        rate /= 2;
        step *= 2;
    }
    for (const auto& f : kFilters) {
        if (f.rate == rate)
            return &f;
    }
    return nullptr;
}

int filterReset(unsigned rate) {
    unsigned step = 1;
    const RateFilter* chosen = findFilter(rate, step);
    if (!chosen)
        return 0;
    state.filter = chosen;
    state.step = step;
    // 50 ms of the samples the filters see.
    state.windowLength = (static_cast<size_t>(chosen->rate) * 50 + 999) / 1000;
    clearFilterMemory();
    std::memset(state.titleHistogram, 0, sizeof state.titleHistogram);
    return 1;
}

// One term of a filter, x[i - k] * b[k] - y[i - k] * a[k]: formed in single precision and
// widened to double for the sum, as the reference analysis does, so that the gains agree
// with other ReplayGain 1.0 tools to the hundredth of a decibel.
inline WidePair term(const SamplePair* x, const SamplePair* y, size_t i, const float* b,
                     const float* a, int k) {
    return __builtin_convertvector(x[i - k] * b[k] - y[i - k] * a[k], WidePair);
}

// y[i] = x[i] * b[0] + sum over k of the terms above. Only the k = 1 term needs the output
// just produced; the others go into two sums of their own first, so that each step waits
// on one term and one addition instead of a chain of Order additions.
template <int Order>
inline SamplePair filterStep(const SamplePair* x, const SamplePair* y, size_t i, const float* b,
                             const float* a) {
    static_assert(Order % 2 == 0, "the terms 2..Order pair up after the first");
    WidePair even = __builtin_convertvector(x[i] * b[0], WidePair);
    WidePair odd = term(x, y, i, b, a, 2);
    for (int k = Order; k >= 3; k -= 2) {
        even += term(x, y, i, b, a, k);
        odd += term(x, y, i, b, a, k - 1);
    }
    return __builtin_convertvector(even + odd + term(x, y, i, b, a, 1), SamplePair);
}

// Files the finished window's mean square of both channels in the title histogram.
void closeWindow(WidePair sum, size_t count) {
    const double mean = (sum[0] + sum[1]) / static_cast<double>(count);
    double level = 100.0 * 10.0 * std::log10(mean * 0.5 + 1.0e-37);
    long index = static_cast<long>(level);
    index = std::clamp(index, 0L, static_cast<long>(kHistogramSize - 1));
    state.titleHistogram[index]++;
}

// Filters the n samples after the history in the input buffer through the equal-loudness
// filter and the high-pass in one pass (the two recurrences overlap), and sums the squares
// into 50 ms windows. The window sum stays in a local: through the global state every sample
// would wait on the store before it.
void analyseBlock(size_t n) {
    const RateFilter& f = *state.filter;
    FilterBuffers& buf = state.buffers;
    const SamplePair* x = buf.input + kHistory;
    SamplePair* stage = buf.stage + kHistory;
    SamplePair* out = buf.output + kHistory;
    WidePair sum = state.sum;
    size_t windowCount = state.windowCount;
    for (size_t i = 0; i < n; i++) {
        stage[i] = filterStep<kYuleOrder>(x, stage, i, f.yuleB, f.yuleA);
        out[i] = filterStep<kButterOrder>(stage, out, i, f.butterB, f.butterA);
        sum += __builtin_convertvector(out[i] * out[i], WidePair);
        if (++windowCount == state.windowLength) {
            closeWindow(sum, windowCount);
            sum = WidePair{0, 0};
            windowCount = 0;
        }
    }
    state.sum = sum;
    state.windowCount = windowCount;
    std::memmove(buf.input, buf.input + n, kHistory * sizeof(SamplePair));
    std::memmove(buf.stage, buf.stage + n, kHistory * sizeof(SamplePair));
    std::memmove(buf.output, buf.output + n, kHistory * sizeof(SamplePair));
}

float titleResult() {
    const float gain = gain_histogram_result(state.titleHistogram, kHistogramSize);
    for (size_t i = 0; i < kHistogramSize; i++) {
        state.albumHistogram[i] += state.titleHistogram[i];
        state.titleHistogram[i] = 0;
    }
    clearFilterMemory();
    return gain;
}

// One decoded frame on its way from the decoding thread to the analysis.
struct DecodedFrame {
    unsigned channels = 0;
    unsigned bits = 0;
    size_t count = 0;
    std::vector<FLAC__int32> samples[2];
};

// The frames between the decoding thread and the analysis: a few dozen at most, so that
// neither runs far ahead. Either side may stop the other.
class FrameQueue {
public:
    // False when the analysis has stopped.
    bool push(DecodedFrame&& frame) {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return stopped_ || frames_.size() < kDepth; });
        if (stopped_)
            return false;
        frames_.push_back(std::move(frame));
        ready_.notify_one();
        return true;
    }
    // False once the decoder has ended and every frame was taken.
    bool pop(DecodedFrame& frame) {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return ended_ || !frames_.empty(); });
        if (frames_.empty())
            return false;
        frame = std::move(frames_.front());
        frames_.pop_front();
        room_.notify_one();
        return true;
    }
    void end() {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        ready_.notify_all();
    }
    void stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        room_.notify_all();
    }

private:
    static constexpr size_t kDepth = 32;
    std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable ready_;
    std::deque<DecodedFrame> frames_;
    bool ended_ = false;
    bool stopped_ = false;
};

struct DecodeState {
    unsigned bits = 0;
    unsigned channels = 0;
    unsigned rate = 0;
    bool error = false;
    FrameQueue* queue = nullptr;
};

void onMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* client) {
    auto* s = static_cast<DecodeState*>(client);
    if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    s->bits = block->data.stream_info.bits_per_sample;
    s->channels = block->data.stream_info.channels;
    s->rate = block->data.stream_info.sample_rate;
    if ((s->channels != 1 && s->channels != 2) || !gain_rate_is_supported(s->rate))
        s->error = true;
}

FLAC__StreamDecoderWriteStatus onFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                       const FLAC__int32* const buffer[], void* client) {
    auto* s = static_cast<DecodeState*>(client);
    const auto& h = frame->header;
    const bool agrees = (h.channels == 1 || h.channels == 2) && h.bits_per_sample == s->bits &&
                        h.channels == s->channels && h.sample_rate == s->rate;
    if (s->error || !agrees) {
        s->error = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    DecodedFrame decoded;
    decoded.channels = h.channels;
    decoded.bits = h.bits_per_sample;
    decoded.count = h.blocksize;
    for (unsigned ch = 0; ch < h.channels; ch++)
        decoded.samples[ch].assign(buffer[ch], buffer[ch] + h.blocksize);
    // The analysis stopped on its own failure, which it reports.
    if (!s->queue->push(std::move(decoded)))
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void onError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client) {
    static_cast<DecodeState*>(client)->error = true;
}

// Formats with the C locale's decimal point on this thread only; the process's locale, which
// other threads read, is never switched.
bool appendFormatted(FLAC__StreamMetadata* block, const char* format, const char* name,
                     double value) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (!cLocale)
        return false;
    const locale_t previous = uselocale(cLocale);
    char text[256];
    const int n = std::snprintf(text, sizeof text, format, name, value);
    uselocale(previous);
    if (n < 0 || static_cast<size_t>(n) >= sizeof text)
        return false;
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    entry.entry = reinterpret_cast<FLAC__byte*>(text);
    entry.length = static_cast<FLAC__uint32>(n);
    return FLAC__metadata_object_vorbiscomment_append_comment(block, entry, /*copy=*/true);
}

bool replaceComment(FLAC__StreamMetadata* block, const char* format, const char* name,
                    double value) {
    return FLAC__metadata_object_vorbiscomment_remove_entries_matching(block, name) >= 0 &&
           appendFormatted(block, format, name, value);
}

struct ChainHolder {
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    ~ChainHolder() {
        if (chain)
            FLAC__metadata_chain_delete(chain);
    }
};

}  // namespace

int gain_rate_is_supported(unsigned sample_rate) {
    unsigned step = 1;
    return findFilter(sample_rate, step) ? 1 : 0;
}

int gain_start(unsigned sample_rate) {
    state.titlePeak = state.albumPeak = 0;
    if (!filterReset(sample_rate))
        return 0;
    std::memset(state.albumHistogram, 0, sizeof state.albumHistogram);
    return 1;
}

int gain_feed_samples(const FLAC__int32* const samples[], int stereo, unsigned bits_per_sample,
                      size_t count) {
    if (bits_per_sample < 4 || bits_per_sample > 32)
        return 0;
    const double scale = std::ldexp(1.0, 16 - static_cast<int>(bits_per_sample));
    const double fullScale = std::ldexp(1.0, static_cast<int>(bits_per_sample) - 1);
    if (!state.filter)
        return 0;
    const FLAC__int32* left = samples[0];
    const FLAC__int32* right = stereo ? samples[1] : samples[0];
    const auto pairAt = [&](size_t i) {
        return SamplePair{static_cast<float>(static_cast<double>(left[i]) * scale),
                          static_cast<float>(static_cast<double>(right[i]) * scale)};
    };
    const size_t step = state.step;
    SamplePair* in = state.buffers.input + kHistory;
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(kBlock, count - done);
        long long largest = 0;
        for (size_t i = 0; i < n; i++) {
            // As 64-bit values, so that the most negative 32-bit sample has a magnitude.
            const long long l = left[done + i];
            const long long r = right[done + i];
            largest = std::max({largest, l < 0 ? -l : l, r < 0 ? -r : r});
        }
        // Every step-th sample from the start of the block, as the reference analysis takes
        // them: the samples after the last whole step of a block are left out.
        const size_t taken = n / step;
        for (size_t i = 0; i < taken; i++) in[i] = pairAt(done + i * step);
        analyseBlock(taken);
        // The reference keeps the consecutive samples of a block shorter than the history,
        // not every step-th one, as the history of the next block.
        if (step > 1 && taken < static_cast<size_t>(kHistory)) {
            for (size_t i = 0; i < taken; i++)
                state.buffers.input[kHistory - taken + i] = pairAt(done + i);
        }
        const double peak = static_cast<double>(largest) / fullScale;
        state.titlePeak = std::max(state.titlePeak, peak);
        state.albumPeak = std::max(state.albumPeak, peak);
        done += n;
    }
    return 1;
}

const char* measure_file_gain(const char* path, float* title_gain, float* title_peak) {
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (!decoder)
        return "memory allocation error";
    FLAC__stream_decoder_set_md5_checking(decoder, false);
    FLAC__stream_decoder_set_metadata_ignore_all(decoder);
    FLAC__stream_decoder_set_metadata_respond(decoder, FLAC__METADATA_TYPE_STREAMINFO);
    FrameQueue queue;
    DecodeState s;
    s.queue = &queue;
    if (FLAC__stream_decoder_init_file(decoder, path, onFrame, onMetadata, onError, &s) !=
        FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        FLAC__stream_decoder_delete(decoder);
        return "initializing decoder";
    }
    // The decoder runs on a thread of its own while this one filters what it decoded, so the
    // whole takes little more than the slower of the two. The analysis state stays with this
    // thread; the decoding thread only fills the queue and its own DecodeState, which is read
    // here after the join.
    bool decoded = false;
    std::thread decoding([&] {
        decoded = FLAC__stream_decoder_process_until_end_of_stream(decoder);
        queue.end();
    });
    bool analysed = true;
    for (DecodedFrame frame; queue.pop(frame);) {
        const FLAC__int32* const samples[2] = {
            frame.samples[0].data(), frame.channels == 2 ? frame.samples[1].data() : nullptr};
        if (!gain_feed_samples(samples, frame.channels == 2, frame.bits, frame.count)) {
            analysed = false;
            queue.stop();
            break;
        }
    }
    decoding.join();
    FLAC__stream_decoder_finish(decoder);
    FLAC__stream_decoder_delete(decoder);
    // A file without STREAMINFO never told the frames what to agree with.
    if (!decoded || !analysed || s.error || s.rate == 0)
        return "decoding file";
    gain_take_title(title_gain, title_peak);
    return nullptr;
}

void gain_take_title(float* gain, float* peak) {
    *gain = titleResult();
    *peak = static_cast<float>(state.titlePeak);
    state.titlePeak = 0;
}

void gain_take_album(float* gain, float* peak) {
    *gain = gain_histogram_result(state.albumHistogram, kHistogramSize);
    *peak = static_cast<float>(state.albumPeak);
    state.albumPeak = 0;
}

float gain_histogram_result(const unsigned* counters, size_t count) {
    unsigned long long total = 0;
    for (size_t i = 0; i < count; i++) total += counters[i];
    if (total == 0 || count == 0)
        return kGainNotEnoughSamples;
    // The loudest 5 % of the windows, ceil(total x 0.05), counted in integers: in floating
    // point 1 - 0.95 is a little above 0.05, and 60 windows would give 4 instead of 3.
    long long upper = static_cast<long long>((total + 19) / 20);
    size_t i = count;
    while (i-- > 0) {
        upper -= counters[i];
        if (upper <= 0)
            break;
    }
    return static_cast<float>(64.82 - static_cast<double>(i) / 100.0);
}

const char* store_gain_tags(FLAC__StreamMetadata* block, float album_gain, float album_peak,
                            float title_gain, float title_peak) {
    const bool ok = replaceComment(block, "%s=%2.1f dB", "REPLAYGAIN_REFERENCE_LOUDNESS", 89.0) &&
                    replaceComment(block, "%s=%+2.2f dB", "REPLAYGAIN_TRACK_GAIN", title_gain) &&
                    replaceComment(block, "%s=%1.8f", "REPLAYGAIN_TRACK_PEAK", title_peak) &&
                    replaceComment(block, "%s=%+2.2f dB", "REPLAYGAIN_ALBUM_GAIN", album_gain) &&
                    replaceComment(block, "%s=%1.8f", "REPLAYGAIN_ALBUM_PEAK", album_peak);
    return ok ? nullptr : "memory allocation error";
}

const char* store_gain_to_file(const char* path, float album_gain, float album_peak,
                               float title_gain, float title_peak, int preserve_modtime) {
    ChainHolder holder;
    FLAC__Metadata_Chain* chain = holder.chain;
    if (!chain)
        return "memory allocation error";
    if (!FLAC__metadata_chain_read(chain, path))
        return FLAC__Metadata_ChainStatusString[FLAC__metadata_chain_status(chain)];
    FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
    if (!it)
        return "memory allocation error";
    FLAC__metadata_iterator_init(it, chain);
    FLAC__StreamMetadata* block = nullptr;
    do {
        if (FLAC__metadata_iterator_get_block_type(it) == FLAC__METADATA_TYPE_VORBIS_COMMENT)
            block = FLAC__metadata_iterator_get_block(it);
    } while (!block && FLAC__metadata_iterator_next(it));
    if (!block) {
        block = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
        if (!block) {
            FLAC__metadata_iterator_delete(it);
            return "memory allocation error";
        }
        if (!FLAC__metadata_iterator_insert_block_after(it, block)) {
            FLAC__metadata_object_delete(block);
            FLAC__metadata_iterator_delete(it);
            return FLAC__Metadata_ChainStatusString[FLAC__metadata_chain_status(chain)];
        }
    }
    FLAC__metadata_iterator_delete(it);
    if (const char* error = store_gain_tags(block, album_gain, album_peak, title_gain, title_peak))
        return error;
    struct stat before;
    const bool haveStatus = stat(path, &before) == 0;
    if (haveStatus)
        set_file_writable(path, 0);
    FLAC__metadata_chain_sort_padding(chain);
    const char* error = nullptr;
    if (!FLAC__metadata_chain_write(chain, /*use_padding=*/true, preserve_modtime))
        error = FLAC__Metadata_ChainStatusString[FLAC__metadata_chain_status(chain)];
    if (haveStatus)
        chmod(path, before.st_mode & 07777);
    return error;
}

long long file_size(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

int set_file_writable(const char* path, int read_only) {
    struct stat st;
    if (stat(path, &st) != 0)
        return 0;
    mode_t mode = st.st_mode & 07777;
    mode = read_only ? (mode & ~static_cast<mode_t>(S_IWUSR)) : (mode | S_IWUSR);
    return chmod(path, mode) == 0 ? 1 : 0;
}
