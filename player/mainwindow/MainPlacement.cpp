/*
 * Turns the window's size, the skin's numbers and the settings into a LayoutInput, runs
 * placeControls on it and carries the result over to the widgets and the background layers.
 * Placing and looking for a scale share inputAt: place() calls it at the scale in force and keeps
 * the result in layout_, while fittingScale() calls it at trial factors and moves nothing. The
 * column shares are stored by readColumnFractions and checked again by sharesInUse for every
 * input. composeLayers and logPlaces read layout_, so they describe the latest placement and come
 * after it.
 */
#include "player/mainwindow/MainPlacement.h"

#include <QFontMetrics>
#include <algorithm>

#include "controls/widgets/CSkinListBox.h"
#include "controls/window/SkinScale.h"
#include "controls/window/WinMapping.h"
#include "player/mainwindow/MainControls.h"
#include "util/Logger.h"
#include "util/SettingRanges.h"
#include "util/SettingsNames.h"

namespace {

constexpr const char* kPositionSample = "00:00  /  00:00";

// The genres, artists and albums columns' shares of the library width.
const struct {
    const char* name;
    const char* defaultValue;
} kShares[3] = {{settings::kLibGenresWidth, settings::kLibGenresWidthDefault},
                {settings::kLibArtistsWidth, settings::kLibArtistsWidthDefault},
                {settings::kLibAlbumsWidth, settings::kLibAlbumsWidthDefault}};

// The share a checked text stands for; the default's when it is none.
double shareOf(const CString& text, const char* defaultValue) {
    // Falls back twice: to the default when the text is no number, and to 0 when the default is
    // none either, so the caller gets a number in every case.
    return SettingRanges::number(text).value_or(SettingRanges::number(defaultValue).value_or(0));
}

}  // namespace

MainPlacement::MainPlacement(MainWindowControls& controls, Skin& skin, JVConfig& settings,
                             CSkinDialog& window, const TvScale& scale)
    : controls_(controls), skin_(skin), settings_(settings), window_(window), scale_(scale) {}

COLORREF MainPlacement::panelKey() {
    return static_cast<COLORREF>(skin_.number("ColorTransparentPanel", 253));
}

COLORREF MainPlacement::mainKey() {
    return static_cast<COLORREF>(skin_.number("ColorTransparentMain", 254));
}

// Stores the three shares without looking at their sum. That waits for sharesInUse, because which
// shares count depends on whether the genres are hidden at the time of the layout.
void MainPlacement::readColumnFractions() {
    for (int i = 0; i < 3; ++i) {
        CString text;
        JVConfig::readString(kShares[i].name, text, kShares[i].defaultValue);
        fractions_[i] = shareOf(text, kShares[i].defaultValue);
    }
}

// If the lowest share were .05, the columns could take .95 together. Shares of .4, .3 and .3 add
// up to 1 and give way to the defaults; with the genres hidden the same settings count as .6 and
// stay.
void MainPlacement::sharesInUse(bool hideGenre, double (&shares)[3]) const {
    double sum = 0;
    CString names;
    // A hidden genres column takes nothing, so its share does not count.
    for (int i = hideGenre ? 1 : 0; i < 3; ++i) {
        sum += fractions_[i];
        names += CString(names.IsEmpty() ? "" : " + ") + kShares[i].name;
    }
    // Filled before the check, so the early return leaves the stored shares in place. A hidden
    // genres column still hands its share on; placeControls gets hideGenre beside it.
    for (int i = 0; i < 3; ++i) shares[i] = fractions_[i];
    // Each share is in range alone; together they must leave the songs as much as the least
    // any column may have.
    const double most = 1 - SettingRanges::find(settings::kLibGenresWidth)->lowest;
    if (sum <= most)
        return;
    CString line;
    line.Format("Settings: %s = %g leave the songs no room (at most %g); %s, %s and %s are used",
                names.c_str(), sum, most, kShares[0].defaultValue, kShares[1].defaultValue,
                kShares[2].defaultValue);
    // inputAt comes through here for each factor tried and for each placement, so a plain log call
    // would repeat the line many times over.
    SettingRanges::reportOnce("library column shares", line);
    for (int i = 0; i < 3; ++i) shares[i] = shareOf(kShares[i].defaultValue, "0");
}

LayoutInput MainPlacement::inputAt(double factor) {
    // The skin's lengths at the factor.
    auto number = [this, factor](const CString& key, int defaultValue) {
        // The default is scaled like a value from the skin, so a missing BorderPanel grows with
        // the factor too.
        return scaledLength(static_cast<int>(skin_.number(key, static_cast<DWORD>(defaultValue))),
                            factor);
    };
    auto fontAt = [factor](const LOGFONT* font) {
        // A font the settings do not have becomes an empty LOGFONT, so the measuring below still
        // has something to work on.
        return scaledFont(font ? *font : LOGFONT{}, factor);
    };
    LayoutInput in;
    // The client area as the window's size places it: a hidden window's client area is moved
    // only once it is shown.
    in.clientWidth = std::max(0, window_.width() - 2 * window_.frameWidth());
    // The frame is taken off both sides and the result stops at 0: a window 6 high with a frame of
    // 4 would otherwise give -2.
    in.clientHeight = std::max(0, window_.height() - 2 * window_.frameWidth());
    in.borderWidth = scaledLength(settings_.getBorderWidth(), factor);
    in.borderHorz = scaledLength(settings_.getBorderHorz(), factor);
    in.borderVert = scaledLength(settings_.getBorderVert(), factor);
    in.borderPanel = number("BorderPanel", 5);
    in.controlBoxWidth = number("ControlBoxWidth", 0);
    in.controlBoxHeight = number("ControlBoxHeight", 0);
    // The 4 here and the 6 of the row height are added after scaling and stay fixed pixels. A
    // title font 16 high gives 20, and a panel font 16 high gives a row of 22.
    in.titleHeight = QFontMetrics(fontFromLogFont(fontAt(settings_.getFontColHdr()))).height() + 4;
    const QFont panel = fontFromLogFont(fontAt(settings_.getFontPanel()));
    in.rowHeight = QFontMetrics(panel).height() + 6;
    // Measured on a fixed sample, so the room for the position does not change with the time being
    // shown.
    in.positionTextWidth = QFontMetrics(panel).horizontalAdvance(kPositionSample);
    in.listRowHeight = CSkinListBox::rowHeightFor(fontAt(settings_.getFontTitles()));
    // The lists' 3-D frame is two lines on each side.
    in.listFrame = skin_.number("3dDataWindows", 0) != 0 ? 4 : 0;
    // An exact comparison is enough, since place() passes scale_.factor() itself. At a trial
    // factor the sizes are worked out from the unscaled pictures, without asking the skin for
    // scaled ones.
    const bool own = factor == scale_.factor();
    // The logo as it is drawn, or as it would be at another factor.
    const QImage& logo =
        own ? skin_.scaledPicture("ButtonLogoOut.bmp", factor, panelKey(), mainKey())
            : skin_.picture("ButtonLogoOut.bmp");
    const QSize logoSize = logo.isNull() ? QSize()
                           : own         ? logo.size()
                                         : scaledSize(logo.size(), factor);
    in.logoBitmap = SIZE{logoSize.width(), logoSize.height()};
    in.hideGenre = settings_.getHideGenre() != 0;
    double shares[3];
    sharesInUse(in.hideGenre, shares);
    in.genreFraction = shares[0];
    in.artistFraction = shares[1];
    in.albumFraction = shares[2];
    // The key is the start of two skin keys, such as PlayX and PlayY. It need not match the name
    // the pictures are filed under: the forward button is Forward here but FastForward in
    // MainWindowControls.
    const struct {
        UINT id;
        const char* key;
    } box[] = {
        {ctl::kStopButton, "Stop"},       {ctl::kPlayButton, "Play"},
        {ctl::kPauseButton, "Pause"},     {ctl::kReverseButton, "Reverse"},
        {ctl::kForwardButton, "Forward"}, {ctl::kRandomButton, "Random"},
        {ctl::kShuffleButton, "Shuffle"}, {ctl::kClearButton, "Clear"},
        {ctl::kLoadButton, "Load"},       {ctl::kSaveButton, "Save"},
        {ctl::kVolumeSlider, "Volume"},   {ctl::kPositionSlider, "Progress"},
    };
    for (const auto& entry : box)
        in.boxOffsets[entry.id] =
            POINT{number(CString(entry.key) + "X", 0), number(CString(entry.key) + "Y", 0)};
    // At a trial factor the picture buttons are recalculated from their In picture, which stands
    // for the button's other pictures too. Controls without such a picture, the sliders among
    // them, keep their present size.
    for (const auto& [id, widget] : controls_.all()) {
        QSize size = widget->size();
        const auto named = controls_.pictureButtons().find(id);
        if (!own && named != controls_.pictureButtons().end()) {
            const QImage& picture = skin_.picture("Button" + named->second + "In.bmp");
            if (!picture.isNull())
                size = scaledSize(picture.size(), factor);
        }
        in.sizes[id] = SIZE{size.width(), size.height()};
    }
    return in;
}

double MainPlacement::fittingScale(double wanted) {
    // The leading :: picks the free function from MainLayout.h; without it the name would find
    // this method.
    return ::fittingScale(wanted, TvScale::kSmallest,
                          [this](double factor) { return inputAt(factor); });
}

// The order matters: the layers need the new layout_, and the buttons copy from the client bitmap,
// which has to be composed first or they would show the former background. Without compose the
// controls move and the layers are replaced, but nothing is redrawn here.
void MainPlacement::place(bool compose) {
    layout_ = placeControls(inputAt(scale_.factor()));
    for (const auto& [id, place] : layout_.places)
        controls_.move(id, place.rect, place.labelHeight);
    composeLayers(compose);
    if (!compose)
        return;
    for (CSkinListBox* list : controls_.allLists()) list->refresh();
    controls_.volumeSlider()->layout(&window_);
    controls_.positionSlider()->layout(&window_);
    for (const auto& [id, name] : controls_.pictureButtons())
        controls_.button(id)->setBackgroundFrom(&window_.clientBitmap());
}

void MainPlacement::composeLayers(bool compose) {
    // The layers are added anew below, so without this each placement would stack another set on
    // the last.
    window_.dropLayers();
    const int mainMode = mainLayerMode(static_cast<int>(skin_.number("BackgroundMainType", -1)),
                                       static_cast<int>(skin_.number("BackgroundType", 1)));
    // An unset BackgroundMainType stays -1 after the cast to int, which makes mainLayerMode take
    // BackgroundType instead.
    const int panelMode = panelLayerMode(static_cast<int>(skin_.number("BackgroundPanelType", 0)));
    const int frame = window_.frameWidth();
    const QWidget* client = window_.clientArea();
    // The whole window seen from the client area's corner: with a frame of 4 and a client area of
    // 800 by 600 it runs from -4,-4 to 804,604.
    const RECT whole{-frame, -frame, client->width() + frame, client->height() + frame};
    for (const LayerPlan& plan : backgroundLayers(layout_, whole, mainMode, panelMode)) {
        // A stretched layer is drawn to its place's size whatever the picture's.
        const double factor = plan.mode == 0 ? 1 : scale_.factor();
        const QImage& picture = skin_.scaledPicture(plan.bitmap, factor, panelKey(), mainKey());
        if (!picture.isNull())
            window_.addLayerPicture(picture, &plan.rect, plan.mode, plan.bitmap);
    }
    if (compose)
        window_.composeBackground();
}

void MainPlacement::logPlaces() const {
    CString places = "places:";
    const int border = window_.frameWidth();
    for (const auto& [id, name] :
         std::initializer_list<std::pair<UINT, const char*>>{{ctl::kGenreList, "genres"},
                                                             {ctl::kArtistList, "artists"},
                                                             {ctl::kAlbumList, "albums"},
                                                             {ctl::kSongList, "songs"},
                                                             {ctl::kPlaylistList, "playlist"},
                                                             {ctl::kExitButton, "exit"},
                                                             {ctl::kPlayButton, "play"},
                                                             {ctl::kMenuButton, "menu"},
                                                             {ctl::kPositionLabel, "position"},
                                                             {ctl::kStatusLabel, "status"},
                                                             {ctl::kVolumeSlider, "volume"},
                                                             {ctl::kGenreTitle, "genretitle"},
                                                             {ctl::kRandomButton, "random"}}) {
        // Read from the widget and not from layout_, so moves made after place() show up as well.
        // Geometry is relative to the client area; with a frame of 4, a control at 10,20 is logged
        // at 14,24. The id must be one MainWindowControls creates, as the pointer is used
        // unchecked.
        const QRect r = controls_.control(id)->geometry();
        places.AppendFormat(" %s=%d,%d,%d,%d", name, r.left() + border, r.top() + border, r.width(),
                            r.height());
    }
    places.AppendFormat(" row=%d window=%d,%d scale=%.2f listroom=%d",
                        controls_.genreList()->GetItemHeight(), window_.width(), window_.height(),
                        scale_.factor(), layout_.listRoom);
    logger.log(places);
}
