#pragma once

namespace platform {

// Whether this build starts worker threads. The one place that decides it.
// The browser build runs on the page's one thread: threads there would need shared memory,
// which only pages served with cross-origin isolation headers get, and a static host or a phone's
// home-screen copy cannot promise those. So there the resource loader queues each load and the
// frame loop runs the queue for a few milliseconds a frame, and the save store writes each frame's commits at the
// end of that frame instead of handing them to a writer thread; the page then copies the written
// records to IndexedDB. Elsewhere both work on their own threads.
#ifdef __EMSCRIPTEN__
inline constexpr bool kWorkerThreads = false;
#else
inline constexpr bool kWorkerThreads = true;
#endif

}  // namespace platform
