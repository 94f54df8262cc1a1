// The unload on a helper thread, which a wait that runs out leaves behind, detached.
#include "platform/library/posix/BoundedUnload.h"

#include <atomic>
#include <condition_variable>
#include <dlfcn.h>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::atomic<bool> leftGoing{false};

struct TUnload {
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    bool Succeeded = false;
};

} // namespace

bool UnloadWithin(void* handle, std::chrono::milliseconds limit) {
    // Shared with the thread, which may outlive this call.
    auto unload = std::make_shared<TUnload>();
    std::thread helper;
    try {
        helper = std::thread([unload, handle] {
            const bool succeeded = dlclose(handle) == 0;
            std::lock_guard lock(unload->Mutex);
            unload->Finished = true;
            unload->Succeeded = succeeded;
            unload->Done.notify_all();
        });
    } catch (const std::exception&) {
        // No thread to be had: the unload is this thread's, unbounded.
        return dlclose(handle) == 0;
    }
    std::unique_lock lock(unload->Mutex);
    const bool finished = unload->Done.wait_for(lock, limit, [&] { return unload->Finished; });
    const bool succeeded = unload->Succeeded;
    lock.unlock();
    if (finished) {
        helper.join();
        return succeeded;
    }
    leftGoing = true;
    helper.detach();
    return false;
}

bool UnloadLeftGoing() {
    return leftGoing;
}
