#pragma once
// The pictures of the camera screen (side menu, dock, hide button) in the
// resource system: a static library registers its resources only when asked.
void initScreenResources();
