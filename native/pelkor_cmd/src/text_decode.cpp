// Reply bytes to UTF-8 text the way a browser would: BOM, then the charset
// label, then UTF-8; malformed input becomes U+FFFD instead of an error.

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <cerrno>
#include <string>
#include <string_view>

#include "pelkor_cmd/engine/api_http.hpp"

namespace pelkor_cmd::engine::api_http {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The result is a view into the caller's bytes, so it is valid only as long as they are.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// UTF-8 with each maximal invalid subpart replaced by one U+FFFD.
std::string utf8_lossy(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    int need = 0;
    // These bounds hold for the first continuation byte only; later ones may span 0x80 to 0xBF.
    // Some branches below narrow them where the lead byte alone would let a bad code point
    // through.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b == 0xE0) {
      // Below 0xA0 the value would fit in fewer bytes, an overlong form: E0 80 80 would otherwise
      // pass for U+0000.
      need = 2, lo = 0xA0;
    } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
      need = 2;
    } else if (b == 0xED) {
      // A second byte of 0xA0 or above would encode the surrogates U+D800 to U+DFFF.
      need = 2, hi = 0x9F;
    } else if (b == 0xF0) {
      // Below 0x90 this would be an overlong form of a code point under U+10000.
      need = 3, lo = 0x90;
    } else if (b >= 0xF1 && b <= 0xF3) {
      need = 3;
    } else if (b == 0xF4) {
      // Above 0x8F the value would pass U+10FFFF, the last code point.
      need = 3, hi = 0x8F;
    } else {
      // Stray continuation bytes, C0, C1 and F5 to FF cannot start a sequence.
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      unsigned char l = k == 0 ? lo : 0x80;
      unsigned char h = k == 0 ? hi : 0xBF;
      if (j >= n || s[j] < l || s[j] > h) {
        ok = false;
        break;
      }
    }
    if (ok) {
      out.append(in.substr(i, j - i));
    } else {
      out += kReplacement;
    }
    // On failure j stands on the byte that did not fit, which is then read as a new start: E2 82
    // 41 gives one U+FFFD and then `A`.
    i = j;
  }
  return out;
}

// iconv into UTF-8, one U+FFFD per undecodable unit.
std::string convert(std::string_view in, const char* from, std::size_t unit) {
  iconv_t cd = iconv_open("UTF-8", from);
  // A charset this iconv does not know is read as UTF-8 rather than failing.
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8_lossy(in);
  std::string out;
  std::string chunk(4096, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  while (src_left > 0) {
    char* dst = chunk.data();
    std::size_t dst_left = chunk.size();
    std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    // Saved at once, since the append may allocate and change errno.
    int err = errno;
    out.append(chunk.data(), static_cast<std::size_t>(dst - chunk.data()));
    // iconv has moved src and src_left past what it converted, so after E2BIG the loop goes on
    // with the chunk free again; long input passes through in pieces of at most 4096 output bytes.
    if (r != static_cast<std::size_t>(-1) || err == E2BIG) continue;
    out += kReplacement;
    // As UTF-16LE, the bytes 41 00 42 give `A` and one U+FFFD.
    if (err != EILSEQ) break;  // EINVAL: a sequence cut off at the end
    // Skipping a whole unit keeps UTF-16 aligned; a single byte would pair up the wrong bytes from
    // there on. The min keeps src_left from wrapping below zero.
    std::size_t skip = std::min(unit, src_left);
    src += skip;
    src_left -= skip;
    // Back to the initial shift state, so after a bad sequence ISO-2022-JP text is read as ASCII
    // until its next escape.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* dst = chunk.data();
  std::size_t dst_left = chunk.size();
  iconv(cd, nullptr, nullptr, &dst, &dst_left);  // flush shift state
  out.append(chunk.data(), static_cast<std::size_t>(dst - chunk.data()));
  iconv_close(cd);
  return out;
}

struct Charset {
  const char* iconv_name;  // nullptr: UTF-8
  std::size_t unit;
};

// Labels as browsers resolve them; anything unknown reads as UTF-8.
std::optional<Charset> charset_for(std::string label) {
  label = lower(trim(label));
  if (label.size() >= 2 && label.front() == '"' && label.back() == '"') label = label.substr(1, label.size() - 2);
  if (label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8") return Charset{nullptr, 1};
  if (label == "gbk" || label == "gb2312" || label == "gb_2312" || label == "gb_2312-80" || label == "chinese" ||
      label == "csgb2312" || label == "iso-ir-58" || label == "x-gbk" || label == "gb18030")
    return Charset{"GB18030", 1};
  if (label == "big5" || label == "big5-hkscs" || label == "cn-big5" || label == "csbig5" || label == "x-x-big5")
    return Charset{"BIG5-HKSCS", 1};
  if (label == "shift_jis" || label == "shift-jis" || label == "sjis" || label == "ms_kanji" || label == "csshiftjis" ||
      label == "ms932" || label == "windows-31j" || label == "x-sjis")
    return Charset{"CP932", 1};
  if (label == "euc-jp" || label == "x-euc-jp") return Charset{"EUC-JP", 1};
  if (label == "iso-2022-jp") return Charset{"ISO-2022-JP", 1};
  if (label == "euc-kr" || label == "ks_c_5601-1987" || label == "windows-949" || label == "korean")
    return Charset{"CP949", 1};
  if (label == "utf-16le" || label == "utf-16") return Charset{"UTF-16LE", 2};
  if (label == "utf-16be") return Charset{"UTF-16BE", 2};
  // ASCII and Latin-1 labels share CP1252, where byte 0x80 is the euro sign and not a control
  // character.
  if (label == "us-ascii" || label == "ascii" || label == "iso-8859-1" || label == "iso8859-1" ||
      label == "iso_8859-1" || label == "latin1" || label == "l1" || label == "windows-1252" || label == "cp1252" ||
      label == "x-cp1252" || label == "cp819" || label == "ibm819")
    return Charset{"CP1252", 1};
  if (label == "koi8-r" || label == "koi8r" || label == "koi") return Charset{"KOI8-R", 1};
  if (label == "koi8-u") return Charset{"KOI8-U", 1};
  static const char* const kWindows[] = {"windows-1250", "windows-1251", "windows-1253", "windows-1254",
                                         "windows-1255", "windows-1256", "windows-1257", "windows-1258"};
  for (const char* w : kWindows) {
    if (label == w) return Charset{w, 1};
  }
  static const char* const kIso[] = {"iso-8859-2",  "iso-8859-3",  "iso-8859-4",  "iso-8859-5",
                                     "iso-8859-6",  "iso-8859-7",  "iso-8859-8",  "iso-8859-10",
                                     "iso-8859-13", "iso-8859-14", "iso-8859-15", "iso-8859-16"};
  for (const char* iso : kIso) {
    if (label == iso) return Charset{iso, 1};
  }
  return std::nullopt;
}

std::optional<std::string> charset_param(std::string_view content_type) {
  std::size_t semi = content_type.find(';');
  while (semi != std::string_view::npos) {
    std::string_view rest = content_type.substr(semi + 1);
    std::size_t next = rest.find(';');
    std::string_view param = trim(rest.substr(0, next));
    if (auto eq = param.find('='); eq != std::string_view::npos && lower(trim(param.substr(0, eq))) == "charset") {
      return std::string(trim(param.substr(eq + 1)));
    }
    // next counts from semi + 1: in `a;b;c` semi is 1 and next is 1, so the new semi is 3, the
    // second semicolon.
    semi = next == std::string_view::npos ? next : semi + 1 + next;
  }
  return std::nullopt;
}

}  // namespace

// A byte order mark outranks the charset parameter and is cut off, or it would stay in the text as
// U+FEFF. Without a mark, a missing label, an unknown one and UTF-8 itself all end in utf8_lossy.
std::string decode_body_text(std::string_view bytes, std::string_view content_type) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return utf8_lossy(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return convert(bytes.substr(2), "UTF-16LE", 2);
  if (bytes.starts_with("\xFE\xFF")) return convert(bytes.substr(2), "UTF-16BE", 2);
  if (auto label = charset_param(content_type)) {
    if (auto cs = charset_for(*label); cs && cs->iconv_name != nullptr) return convert(bytes, cs->iconv_name, cs->unit);
  }
  return utf8_lossy(bytes);
}

}  // namespace pelkor_cmd::engine::api_http
