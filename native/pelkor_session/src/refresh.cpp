/*
 * Hands out an access token that is still fresh, renewing the stored session when it is not.
 * Control goes from a read without the lock, through the lock, a second read and the caller's
 * renewal function, to the write back to the store. Two detail functions build the request body
 * and turn the reply into a Session, filling gaps from the stored one.
 */
#include "pelkor_session/refresh.hpp"

#include <limits>
#include <thread>

#include "pelkor_session/lock.hpp"
#include "pelkor_session/store.hpp"

namespace pelkor_session::refresh {

std::expected<std::string, SessionError> get_valid_token(const std::string& writer_label, const std::string& api_base,
                                                         const RenewFn& renew) {
  if (auto s = store::read(); s && is_fresh(*s)) return s->access_token;

  auto locked = lock::acquire_or_error(lock::kDefaultTimeoutMs);
  if (!locked) return std::unexpected(locked.error());
  // `held` lives until the function returns, so the second read, the renewal and the write all
  // happen under one lock.
  auto held = std::move(*locked);
  if (!held) {
    // Someone else is most likely renewing: give their result a moment.
    for (int i = 0; i < kBusyRereads; ++i) {
      std::this_thread::sleep_for(kBusyRereadInterval);
      if (auto s = store::read(); s && is_fresh(*s)) return s->access_token;
    }
    return std::unexpected(SessionError::refresh_busy());
  }

  // Another process may have renewed between the first read and the moment the lock was obtained;
  // its token is then returned without a request.
  auto checked = store::read_checked();
  if (!checked) return std::unexpected(checked.error());  // unreadable is not "no session"
  auto stored = std::move(*checked);
  if (!stored) return std::unexpected(SessionError::no_session());
  if (is_fresh(*stored)) return stored->access_token;

  if (!renew) return std::unexpected(SessionError::refresh_failed("no renewal operation"));
  auto renewed = renew(api_base, *stored);
  if (!renewed) return std::unexpected(SessionError::refresh_failed(renewed.error()));
  if (renewed->updated_by.empty()) renewed->updated_by = writer_label;
  if (auto w = store::write_unlocked(*renewed); !w) return std::unexpected(w.error());
  return renewed->access_token;
}

namespace detail {

std::string refresh_body(const Session& stored) {
  nlohmann::json body = nlohmann::json::object();  // std::map: keys sorted
  if (stored.org_id) body["organizationId"] = *stored.org_id;
  body["refreshToken"] = stored.refresh_token;
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::expected<Session, std::string> renewed_session(const nlohmann::json& body, const Session& stored,
                                                    std::int64_t now) {
  if (!body.is_object()) return std::unexpected(std::string("refresh 响应无 access_token"));
  auto at = body.find("access_token");
  if (at == body.end() || !at->is_string()) return std::unexpected(std::string("refresh 响应无 access_token"));

  Session next;
  next.version = 1;
  next.access_token = at->get<std::string>();
  // Without a new refresh token in the reply the old one is kept, or the next renewal would have
  // nothing to send.
  if (auto rt = body.find("refresh_token"); rt != body.end() && rt->is_string()) {
    next.refresh_token = rt->get<std::string>();
  } else {
    next.refresh_token = stored.refresh_token;
  }
  // This default, in seconds, stands when the field is absent, is not an integer or exceeds the
  // int64 range.
  std::int64_t expires_in = 3600;
  if (auto ei = body.find("expires_in"); ei != body.end()) {
    // Unsigned is tested first because is_number_integer is also true for unsigned values.
    if (ei->is_number_unsigned()) {
      auto u = ei->get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        expires_in = static_cast<std::int64_t>(u);
    } else if (ei->is_number_integer()) {
      expires_in = ei->get<std::int64_t>();
    }
  }
  // A huge lifetime must not wrap around into the past.
  std::int64_t life_ms = 0, expires_at = 0;
  // With now = 1700000000000, a lifetime of 3600 gives 1700003600000. A lifetime of 10^16
  // overflows here and is clamped to the int64 maximum; adding now then overflows as well and is
  // clamped again.
  if (__builtin_mul_overflow(expires_in, std::int64_t{1000}, &life_ms)) {
    life_ms = expires_in < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  if (__builtin_add_overflow(now, life_ms, &expires_at)) {
    expires_at = life_ms < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  next.expires_at = expires_at;
  if (auto it = body.find("id_token"); it != body.end() && it->is_string()) next.id_token = it->get<std::string>();
  if (auto it = body.find("org_id"); it != body.end() && it->is_string()) {
    next.org_id = it->get<std::string>();
  } else {
    next.org_id = stored.org_id;
  }
  next.user_key = stored.user_key;
  // An array in the reply replaces the stored scopes even when it is empty. Entries that are not
  // strings are dropped.
  if (auto it = body.find("scopes"); it != body.end() && it->is_array()) {
    for (const auto& e : *it) {
      if (e.is_string()) next.scopes.push_back(e.get<std::string>());
    }
  } else {
    next.scopes = stored.scopes;
  }
  next.updated_at = now;
  next.updated_by = "cli";
  return next;
}

}  // namespace detail

std::expected<Session, std::string> refresh_via_core(const std::string& api_base, const Session& stored) {
  return detail::refresh_via_core(api_base, stored, kRefreshTimeout);
}

}  // namespace pelkor_session::refresh
