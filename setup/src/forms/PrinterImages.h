// The pictures of the manager's queue list, drawn at run time in the
// screen's scale.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include "win/Handle.h"

namespace traits {
inline void destroyImageList(HIMAGELIST h) noexcept { ::ImageList_Destroy(h); }
}  // namespace traits
using ImageList = win::UniqueHandle<win::traits::NullEmpty<HIMAGELIST, traits::destroyImageList>>;

// The queue states by image index: 0 local queue, 1 default local queue,
// 2 network queue, 3 default network queue, 4 unused; 5 to 8 the same
// queues offline (index + 5).
enum : int { kQueueImageDefault = 1, kQueueImageNetwork = 2, kQueueImageOffline = 5, kQueueImageCount = 9 };

// The nine pictures, `pixels` square. Throws ui::ECreateError when the system refuses them.
ImageList MakeQueueStateImages(int pixels);
