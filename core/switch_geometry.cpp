/*
 * Computes the rectangles of a switch from its sizes and density. LayOutSwitch places the track
 * first, and the fill, thumb and caption are all measured from its edges, so the order of the
 * steps matters. Sums are made in 64 bits and brought back by ClampToInt32, so that extreme sizes
 * cannot overflow on the way.
 */
#include "core/switch_geometry.h"

#include <cstdint>

namespace dorvane::core {
namespace {

constexpr std::int32_t kDesignPixelsPerInch = 96;
constexpr std::int32_t kFrameWidth = 2;
constexpr std::int32_t kThumbInset = 3;
constexpr std::int32_t kCaptionGap = 4;

}  // namespace

std::int32_t SwitchFrameWidth(std::int32_t pixelsPerInch) {
  return ScaleForDpi(kFrameWidth, pixelsPerInch, kDesignPixelsPerInch);
}

std::int32_t SwitchThumbInset(std::int32_t pixelsPerInch) {
  return ScaleForDpi(kThumbInset, pixelsPerInch, kDesignPixelsPerInch);
}

std::int32_t SwitchCaptionGap(std::int32_t pixelsPerInch) {
  return ScaleForDpi(kCaptionGap, pixelsPerInch, kDesignPixelsPerInch);
}

SwitchParts LayOutSwitch(const SwitchShape& s) {
  SwitchParts parts;
  if (s.showCaption) {
    // Centres the track vertically; an odd remainder goes below it: height 40 with a track of 21
    // gives top 9, leaving 10 underneath.
    const std::int32_t top = ClampToInt32((std::int64_t{s.height} - s.switchHeight) / 2);
    const std::int32_t left = s.trackOnRight ? ClampToInt32(std::int64_t{s.width} - s.switchWidth) : 0;
    parts.track = {left, top, ClampToInt32(std::int64_t{left} + s.switchWidth),
                   ClampToInt32(std::int64_t{top} + s.switchHeight)};
  } else {
    // The client area replaces switchWidth, switchHeight and trackOnRight, which have no effect
    // here.
    parts.track = {0, 0, s.width, s.height};
  }
  const Rect& track = parts.track;

  const std::int32_t frame = SwitchFrameWidth(s.pixelsPerInch);
  parts.fill = {ClampToInt32(std::int64_t{track.left} + frame), ClampToInt32(std::int64_t{track.top} + frame),
                ClampToInt32(std::int64_t{track.right} - frame), ClampToInt32(std::int64_t{track.bottom} - frame)};

  const std::int32_t inset = SwitchThumbInset(s.pixelsPerInch);
  parts.thumb.top = ClampToInt32(std::int64_t{track.top} + inset);
  parts.thumb.bottom = ClampToInt32(std::int64_t{track.bottom} - inset);
  // The thumb is anchored to the edge it rests against, so its width moves only the opposite edge.
  // Its height follows from the track and the inset.
  if (s.thumbAtRight) {
    parts.thumb.right = ClampToInt32(std::int64_t{track.right} - inset);
    parts.thumb.left = ClampToInt32(std::int64_t{parts.thumb.right} - s.thumbWidth);
  } else {
    parts.thumb.left = ClampToInt32(std::int64_t{track.left} + inset);
    parts.thumb.right = ClampToInt32(std::int64_t{parts.thumb.left} + s.thumbWidth);
  }

  if (s.showCaption) {
    const std::int32_t gap = SwitchCaptionGap(s.pixelsPerInch);
    // The caption takes the full height and the width the track leaves. With width 200, a track of
    // 44 and a gap of 4, it runs from 0 to 152 beside a track on the right, or from 48 to 200
    // beside one on the left.
    parts.caption = s.trackOnRight ? Rect{0, 0, ClampToInt32(std::int64_t{track.left} - gap), s.height}
                                   : Rect{ClampToInt32(std::int64_t{track.right} + gap), 0, s.width, s.height};
  }
  return parts;
}

}  // namespace dorvane::core
