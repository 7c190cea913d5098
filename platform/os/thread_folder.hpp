#pragma once
// A current folder for one thread alone: work on relative paths below a folder (the zip
// extraction) without moving every other thread's relative paths with it.
namespace os {

// Makes the open folder `folder` the calling thread's current folder, leaving the other threads'
// as it is. 0, or -1 with errno. Only for a thread started for that work: it keeps the folder.
int enter_folder_alone(int folder);

}  // namespace os
