/*
 * Carries tasks from other threads to the default GLib main context. post() queues under the mutex
 * and keeps at most one idle source scheduled; drain() takes the whole queue and runs it in
 * posting order.
 */
#include "platform/shell/gtk/loop_queue.h"

#include <glib.h>

namespace orvek::platform::shell::gtk {

void LoopQueue::open() {
  std::lock_guard lock(mutex_);
  loop_thread_ = std::this_thread::get_id();
  open_ = true;
}

void LoopQueue::close() {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    open_ = false;
    dropped.swap(tasks_);
    if (drain_source_ != 0) g_source_remove(drain_source_);
    drain_source_ = 0;
  }
  // Destroyed outside the lock: a task's destructor may post again (and be refused).
  dropped.clear();
}

bool LoopQueue::post(Task task) {
  std::unique_lock lock(mutex_);
  if (!open_) {
    lock.unlock();
    return false;
  }
  tasks_.push_back(std::move(task));
  if (drain_source_ == 0) {
    drain_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &LoopQueue::drain, this, nullptr);
  }
  return true;
}

int LoopQueue::drain(void* data) {
  auto* self = static_cast<LoopQueue*>(data);
  std::deque<Task> batch;
  {
    std::lock_guard lock(self->mutex_);
    batch.swap(self->tasks_);
    // Cleared before the batch runs, so a task that posts more work schedules a new source for it.
    self->drain_source_ = 0;
  }
  for (Task& task : batch) task();
  return G_SOURCE_REMOVE;
}

void iterate_loop_once() { g_main_context_iteration(nullptr, TRUE); }

}  // namespace orvek::platform::shell::gtk
