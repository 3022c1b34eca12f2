#pragma once

#include "common/OleColor.h"
#include "common/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::raster {
class Picture;
}

namespace brimora::tabstrip {

using PicturePtr = std::shared_ptr<const raster::Picture>;

// Tab layouts. Two stored values put the tabs along the top edge, so forms
// saved with either look the same; any other value paints nothing.
enum TabAlignment : std::int32_t { AlignTop = 0, AlignTopAlias = 1 };

constexpr bool paintsAlongTop(std::int32_t alignment)
{
    return alignment == AlignTop || alignment == AlignTopAlias;
}

// Windows virtual-key codes the strip answers to.
enum ArrowKey : std::int16_t { KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40 };

// Colours and sizes a new instance starts with, and what a load falls back
// to when a key is missing. A load and a new instance differ on purpose in
// the tab height and the back colour.
namespace defaults {
inline constexpr std::int32_t kNewTabWidth = 60;
inline constexpr std::int32_t kNewTabHeight = 22;
inline constexpr std::int32_t kReadTabHeight = 25;
inline constexpr OleColor kReadBackColor{rgb(240, 240, 224)};
inline constexpr OleColor kForeColor = kSysButtonText;
inline constexpr OleColor kForeColorActive{rgb(56, 80, 152)};
inline constexpr OleColor kForeColorHot{rgb(0, 0, 255)};
inline constexpr OleColor kFrameColor{rgb(152, 160, 160)};
inline constexpr OleColor kMaskColor{rgb(255, 0, 255)};
inline constexpr std::int32_t kReadSelectedTab = 1;
} // namespace defaults

// The most tabs a stored strip may have: the tab numbers its events carry
// are 16-bit. A stored count outside 0..this is a value that cannot be
// read, not a reason to ask for gigabytes.
inline constexpr std::int32_t kMaxStoredTabs = 32767;

// The stored property keys, the one spelling that setters report, the
// persistence writes and reads and the gallery accepts.
namespace keys {
inline constexpr std::string_view kAlignment = "Alignment";
inline constexpr std::string_view kTabHeight = "TabHeight";
inline constexpr std::string_view kBackColor = "BackColor";
inline constexpr std::string_view kForeColor = "ForeColor";
inline constexpr std::string_view kForeColorActive = "ForeColorActive";
inline constexpr std::string_view kForeColorHot = "ForeColorHot";
inline constexpr std::string_view kFrameColor = "FrameColor";
inline constexpr std::string_view kMaskColor = "MaskColor";
inline constexpr std::string_view kSelectedTab = "SelectedTab";
inline constexpr std::string_view kFont = "Font";
inline constexpr std::string_view kNumberOfTabs = "NumberOfTabs";
// Per tab: the name followed directly by the 1-based index ("TabWidth1").
// The setters report the bare name.
inline constexpr std::string_view kTabWidth = "TabWidth";
inline constexpr std::string_view kTabText = "TabText";
inline constexpr std::string_view kTabPicture = "TabPicture";
// What the caption setter reports; the stored key is kTabText + index.
inline constexpr std::string_view kTabCaption = "TabCaption";

// The control-wide keys in the order they are written.
inline constexpr std::string_view kControlWide[] = {kAlignment,       kTabHeight,    kBackColor,   kForeColor,
                                                    kForeColorActive, kForeColorHot, kFrameColor,  kMaskColor,
                                                    kSelectedTab,     kFont,         kNumberOfTabs};
inline constexpr std::string_view kPerTab[] = {kTabWidth, kTabText, kTabPicture};

std::string perTab(std::string_view name, std::int32_t index);
} // namespace keys

// One tab. TabLeft, TabTop and TabHeight are written by each paint.
struct cTabs {
    std::string TabCaption;
    std::int32_t TabLeft = 0;
    std::int32_t TabTop = 0;
    std::int32_t TabWidth = 0;
    std::int32_t TabHeight = 0;
    PicturePtr TabPicture;

    // The same picture under the record's other name.
    const PicturePtr& TabIcon() const { return TabPicture; }
    void setTabIcon(PicturePtr icon) { TabPicture = std::move(icon); }
};

// Everything the strip keeps. The input, selection and persistence code
// write it; the painter reads a snapshot of it.
struct TabStripModel {
    std::int32_t alignment = 0;
    std::int32_t tabHeight = 0;
    OleColor backColor;
    OleColor foreColor;
    OleColor foreColorActive;
    OleColor foreColorHot;
    OleColor frameColor;
    OleColor maskColor;
    std::int32_t selectedTab = 0; // 1-based; 0 until a paint or a setter chooses one
    std::int32_t numberOfTabs = 0;
    // Index i - 1 is tab i. After deletions it may hold more records than
    // numberOfTabs; the extra ones still answer per-tab properties.
    std::vector<cTabs> records;

    std::int32_t hotTab = 0; // 0: none
    bool mouseInBody = false;
    bool hasFocus = false;
    std::string accessKeyList;
    std::int16_t lastSelectedTab = 0;
};

// The access key of a caption: the character after the first lone "&", in
// lower case, as a character code (Latin-1 code points are their own
// codes). 0 when there is none. A doubled "&" at the first ampersand lets
// one more ampersand be looked at; no further ones are.
std::int32_t ExtractAccessKey(std::string_view caption);
// The character of a key code as UTF-8, the host's text encoding.
std::string accessKeyText(std::int32_t code);

} // namespace brimora::tabstrip
