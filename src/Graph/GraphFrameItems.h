// Checked look-up of frame-set items for the stream views.
//
// A frame set is camera input: an item's size fields and its buffer come from the pipeline and,
// in tests, from hand-made sets. A view reads an item only through these helpers, which return
// null unless the item holds samples for every pixel its width and height claim, so a view never
// reads past a buffer whatever the fields say.
#pragma once

#include "FrameDataCenter.h"

#include <cstddef>
#include <cstdint>

namespace GraphView {

// True when `bytes` bytes from item.data lie inside the item's own buffer (an item without a
// buffer of its own is taken as it is).
inline bool HoldsBytes(const FrameData& item, uint64_t bytes)
{
    if (!item.buffer)
        return true;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(item.buffer->data());
    const uintptr_t at = reinterpret_cast<uintptr_t>(item.data);
    return at >= begin && uint64_t(at - begin) + bytes <= item.buffer->size();
}

// The item of `kind` when it has a positive size and at least width * height * bytesPerPixel
// bytes behind `data` (checked against its buffer when it owns one); else null.
inline const FrameData* FindPlane(const FrameSet& set, int kind, size_t bytesPerPixel)
{
    const FrameData* item = set.Find(kind);
    if (!item || !item->data || item->width <= 0 || item->height <= 0)
        return nullptr;
    const uint64_t bytes = uint64_t(item->width) * uint64_t(item->height) * bytesPerPixel;
    return HoldsBytes(*item, bytes) ? item : nullptr;
}

// The item of `kind` when it holds at least `bytes` bytes (kinds without a pixel size, such as
// the detection block); else null.
inline const FrameData* FindBlock(const FrameSet& set, int kind, size_t bytes)
{
    const FrameData* item = set.Find(kind);
    if (!item || !item->data)
        return nullptr;
    return HoldsBytes(*item, bytes) ? item : nullptr;
}

}  // namespace GraphView
