#pragma once
// AppHandle: the copyable, thread-safe way into the running application.
// Emitting from any thread is safe: the backend marshals the event onto the
// event loop and delivers it to every page that listens.

#include <any>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace runtime {

using Json = nlohmann::json;
// Keeps members in insertion order; Json sorts them.
using OrderedJson = nlohmann::ordered_json;

// Letters and digits (Unicode), '-', '/', ':' and '_'. The empty name passes.
bool is_valid_event_name(std::string_view name);

// Where emitted events go. The GTK backend delivers to every web view;
// tests use a recording sink.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void deliver(const std::string& event, const Json& payload) = 0;
};

// Type-indexed shared state registered on the builder ("managed state").
class StateRegistry {
 public:
  template <class T>
  void put(std::shared_ptr<T> value) {
    std::lock_guard lock(mu_);
    items_[std::type_index(typeid(T))] = std::move(value);
  }
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mu_);
    auto it = items_.find(std::type_index(typeid(T)));
    if (it == items_.end()) return nullptr;
    return std::any_cast<std::shared_ptr<T>>(it->second);
  }

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::type_index, std::any> items_;
};

class AppHandle {
 public:
  AppHandle() = default;
  AppHandle(std::shared_ptr<EventSink> sink, std::shared_ptr<StateRegistry> state)
      : sink_(std::move(sink)), state_(std::move(state)) {}

  // Fails (and delivers nothing) for an invalid event name.
  std::expected<void, std::string> emit(const std::string& event, const Json& payload) const;

  template <class T>
  std::shared_ptr<T> state() const {
    return state_ ? state_->get<T>() : nullptr;
  }

 private:
  std::shared_ptr<EventSink> sink_;
  std::shared_ptr<StateRegistry> state_;
};

// A sink that keeps what it is given, for tests.
class RecordingSink : public EventSink {
 public:
  struct Event {
    std::string name;
    Json payload;
  };
  void deliver(const std::string& event, const Json& payload) override {
    std::lock_guard lock(mu);
    events.push_back({event, payload});
  }
  std::vector<Event> snapshot() const {
    std::lock_guard lock(mu);
    return events;
  }
  mutable std::mutex mu;
  std::vector<Event> events;
};

}  // namespace runtime
