// The vector paths for x86-64. SSE2 belongs to every x86-64 processor and is built in; SSSE3 and
// AVX2 are compiled for single functions only, never for the whole program, and chosen at run
// time when the processor has them. Every vector load stays inside its record, and every store
// too but in the AVX2 note loop, which lets a store run into the next record before that
// record's own stores overwrite it (never past the block). The few records of a block that do
// not fill a whole vector step go through a narrower path. x86 is little-endian: a vector lane
// holds a number of the files as it is stored, so the lanes are the files' numbers.
#include "convert/record_blocks.h"

#if defined(__x86_64__) || defined(_M_X64)

#include <algorithm>
#include <array>
#include <cstdint>

#include <immintrin.h>

namespace velt {

namespace {

inline __m128i load(const Byte* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(Byte* p, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value); }

// Sixteen bytes of a constant table, from a list of byte values.
template <int... Values>
inline __m128i bytes() {
  static_assert(sizeof...(Values) == 16);
  return _mm_setr_epi8(static_cast<char>(Values)...);
}

// Positions of the characters of the texts in a record: for each byte of the first 16 * N, its
// place in its text (0 for the first character), 127 for a byte that is no character (a
// number), which no length reaches, and -1 for a length byte, which every length keeps. A
// character is kept when its place is below the text's length, so the tail of every text
// becomes zero without a branch; the kept length byte is then clamped to the room by an
// unsigned minimum with "clamp", which holds the room there and 255 everywhere else.
struct TextRange {
  std::size_t lengthAt;
  std::size_t room;
};

template <std::size_t N>
struct Places {
  alignas(16) std::array<std::int8_t, 16 * N> place{};
  alignas(16) std::array<std::uint8_t, 16 * N> clamp{};
  alignas(16) std::array<std::uint8_t, 16 * N> secondText{};  // 0xFF where the second text's length counts
  constexpr Places(TextRange first, TextRange second) {
    for (auto& p : place) p = 127;
    for (auto& c : clamp) c = 0xFF;
    const TextRange texts[2] = {first, second};
    for (const TextRange& text : texts) {
      if (text.room == 0) continue;
      place[text.lengthAt] = -1;
      clamp[text.lengthAt] = static_cast<std::uint8_t>(text.room);
      for (std::size_t i = 0; i < text.room; ++i) place[text.lengthAt + 1 + i] = static_cast<std::int8_t>(i);
    }
    for (std::size_t i = second.lengthAt; i < 16 * N; ++i) secondText[i] = second.room ? 0xFF : 0;
  }
};

constexpr std::size_t EntryChunks = 8;  // the texts of an entry end at byte 120
constexpr Places<EntryChunks> EntryPlaces({0, ShortTextRoom}, {1 + ShortTextRoom, LongTextRoom});
constexpr std::size_t NoteChunks = OldNoteSize / 16;  // exactly the old note
constexpr Places<NoteChunks + 1> NotePlaces({0, OldNoteRoom}, {0, 0});

template <std::size_t N>
inline __m128i placeChunk(const Places<N>& places, std::size_t k) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(places.place.data()) + k);
}
template <std::size_t N>
inline __m128i clampChunk(const Places<N>& places, std::size_t k) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(places.clamp.data()) + k);
}

// Eight 16-bit numbers widened to 32 bits: the lower or the upper four of a vector.
inline __m128i widenLow(__m128i numbers) { return _mm_unpacklo_epi16(numbers, _mm_setzero_si128()); }
inline __m128i widenHigh(__m128i numbers) { return _mm_unpackhi_epi16(numbers, _mm_setzero_si128()); }

// 65535 in a 32-bit lane becomes 2147483647: 0x0000FFFF | 0x7FFF0000.
inline __m128i marked(__m128i widened) {
  const __m128i top = _mm_cmpeq_epi32(widened, _mm_set1_epi32(OldTop));
  return _mm_or_si128(widened, _mm_and_si128(top, _mm_set1_epi32(0x7FFF0000)));
}

void sse2EntryRecords(const Byte* old, Byte* out, std::size_t count) {
  constexpr std::size_t LongTextOffset = 1 + ShortTextRoom;
  for (std::size_t i = 0; i < count; ++i, old += OldEntrySize, out += NewEntrySize) {
    const int shortLength = std::min<int>(old[0], ShortTextRoom);
    const int longLength = std::min<int>(old[LongTextOffset], LongTextRoom);
    const __m128i shortLimit = _mm_set1_epi8(static_cast<char>(shortLength));
    const __m128i longLimit = _mm_set1_epi8(static_cast<char>(longLength));
#pragma GCC unroll 8
    for (std::size_t k = 0; k < EntryChunks; ++k) {
      const __m128i second = load(EntryPlaces.secondText.data() + 16 * k);
      const __m128i limit = _mm_or_si128(_mm_andnot_si128(second, shortLimit), _mm_and_si128(second, longLimit));
      __m128i chunk = _mm_and_si128(load(old + 16 * k), _mm_cmpgt_epi8(limit, placeChunk(EntryPlaces, k)));
      if (k == 0 || k == LongTextOffset / 16) chunk = _mm_min_epu8(chunk, clampChunk(EntryPlaces, k));
      store(out + 16 * k, chunk);
    }
    // The ten numbers: 0 to 7 from one load, 6 to 9 from one 4 bytes further on; they overwrite
    // the last bytes of the last text chunk.
    const __m128i first = load(old + EntryNumbersOffset);
    const __m128i last = load(old + EntryNumbersOffset + 2 * 2);
    store(out + EntryNumbersOffset, marked(widenLow(first)));
    store(out + EntryNumbersOffset + 4 * 4, marked(widenHigh(first)));
    store(out + EntryNumbersOffset + 4 * 6, marked(widenHigh(last)));
  }
}

void sse2NoteRecords(const Byte* old, Byte* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, old += OldNoteSize, out += NewNoteSize) {
    const int length = std::min<int>(old[0], OldNoteRoom);
    const __m128i limit = _mm_set1_epi8(static_cast<char>(length));
    __m128i chunk = _mm_setzero_si128();
#pragma GCC unroll 8
    for (std::size_t k = 0; k < NoteChunks; ++k) {
      chunk = _mm_and_si128(load(old + 16 * k), _mm_cmpgt_epi8(limit, placeChunk(NotePlaces, k)));
      if (k == 0) chunk = _mm_min_epu8(chunk, clampChunk(NotePlaces, 0));
      store(out + 16 * k, chunk);
    }
    // Bytes 80 to 90 of the new note are zero: the last chunk shifted down by 11 bytes ends in
    // them, behind its own last five bytes, and lands on bytes 75 to 90.
    constexpr int Shift = NewNoteSize - 16 - 16 * (NoteChunks - 1);
    store(out + NewNoteSize - 16, _mm_srli_si128(chunk, Shift));
  }
}

void sse2FreeRecords(const Byte* old, Byte* out, std::size_t count) {
  constexpr std::size_t Step = 8;
  std::size_t done = 0;
  for (; done + Step <= count; done += Step) {
    const __m128i numbers = load(old + done * OldFreeSize);
    store(out + done * NewFreeSize, widenLow(numbers));
    store(out + done * NewFreeSize + 16, widenHigh(numbers));
  }
  detail::scalarFreeRecords(old + done * OldFreeSize, out + done * NewFreeSize, count - done);
}

void sse2IndexRecords(const Byte* old, Byte* out, std::size_t count) {
  // Four records a step. As 32-bit lanes, record i is x[i] = first | second << 16; the new
  // records, two by two, are the lanes x[0], h[0] | first[1] << 16, w[1], where w is the
  // widened second and h its upper half.
  constexpr std::size_t Step = 4;
  std::size_t done = 0;
  for (; done + Step <= count; done += Step) {
    const __m128i x = load(old + done * OldIndexSize);
    const __m128i top = _mm_cmpeq_epi16(x, _mm_set1_epi32(-1));  // upper half 0xFFFF where second is
    const __m128i w = _mm_or_si128(_mm_srli_epi32(x, 16), _mm_and_si128(top, _mm_set1_epi32(0x7FFF0000)));
    const __m128i p = _mm_or_si128(_mm_srli_epi32(top, 17), _mm_srli_si128(_mm_slli_epi32(x, 16), 4));
    const __m128 xs = _mm_castsi128_ps(x);
    const __m128 ws = _mm_castsi128_ps(w);
    const __m128 ps = _mm_castsi128_ps(p);
    const __m128 xp = _mm_castsi128_ps(_mm_unpacklo_epi32(x, p));            // x0 p0 x1 p1
    const __m128 wx = _mm_shuffle_ps(ws, xs, _MM_SHUFFLE(2, 2, 1, 1));        // w1 w1 x2 x2
    const __m128 low = _mm_shuffle_ps(xp, wx, _MM_SHUFFLE(2, 0, 1, 0));       // x0 p0 w1 x2
    const __m128 pw = _mm_shuffle_ps(ps, ws, _MM_SHUFFLE(3, 3, 2, 2));        // p2 p2 w3 w3
    const __m128i high = _mm_shuffle_epi32(_mm_castps_si128(pw), _MM_SHUFFLE(3, 3, 2, 0));  // p2 w3
    store(out + done * NewIndexSize, _mm_castps_si128(low));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + done * NewIndexSize + 16), high);
  }
  detail::scalarIndexRecords(old + done * OldIndexSize, out + done * NewIndexSize, count - done);
}

// SSSE3: eight records a step, three whole vectors out. Each is one byte shuffle of the old
// records that puts every record's first and second in place and the second once more where
// the upper half of its widened form goes; there a second of 65535 becomes 0x7FFF and any
// other becomes 0.
template <int... Values>
inline __m128i wordMask() {
  return _mm_setr_epi16(static_cast<short>(Values)...);
}

__attribute__((target("ssse3"))) void ssse3IndexRecords(const Byte* old, Byte* out, std::size_t count) {
  constexpr std::size_t Step = 8;
  std::size_t done = 0;
  const __m128i ones = _mm_set1_epi32(-1);
  // Out bytes 0-15 from records 0-3, 16-31 from records 2-5, 32-47 from records 4-7.
  const __m128i order0 = bytes<0, 1, 2, 3, 2, 3, 4, 5, 6, 7, 6, 7, 8, 9, 10, 11>();
  const __m128i order1 = bytes<2, 3, 4, 5, 6, 7, 6, 7, 8, 9, 10, 11, 10, 11, 12, 13>();
  const __m128i order2 = bytes<6, 7, 6, 7, 8, 9, 10, 11, 10, 11, 12, 13, 14, 15, 14, 15>();
  // The words that take an upper half.
  const __m128i upper0 = wordMask<0, 0, -1, 0, 0, -1, 0, 0>();
  const __m128i upper1 = wordMask<-1, 0, 0, -1, 0, 0, -1, 0>();
  const __m128i upper2 = wordMask<0, -1, 0, 0, -1, 0, 0, -1>();
  const auto place = [&](__m128i moved, __m128i upper) {
    const __m128i half = _mm_and_si128(_mm_cmpeq_epi16(moved, ones), _mm_srli_epi16(upper, 1));
    return _mm_or_si128(_mm_andnot_si128(upper, moved), half);
  };
  for (; done + Step <= count; done += Step) {
    const __m128i a = load(old + done * OldIndexSize);
    const __m128i b = load(old + done * OldIndexSize + 16);
    const __m128i middle = _mm_alignr_epi8(b, a, 8);  // records 2-5
    Byte* to = out + done * NewIndexSize;
    store(to, place(_mm_shuffle_epi8(a, order0), upper0));
    store(to + 16, place(_mm_shuffle_epi8(middle, order1), upper1));
    store(to + 32, place(_mm_shuffle_epi8(b, order2), upper2));
  }
  sse2IndexRecords(old + done * OldIndexSize, out + done * NewIndexSize, count - done);
}

// AVX2: whole 32-byte vectors, and as few stores as one record allows, in rising order: on these
// records the loads and stores set the pace (in records_bench, the entry loop's loads and stores
// with nothing converted take about as long as memcpy of the new bytes). The clamped length
// bytes are put into the vectors, never stored on their own.
__attribute__((target("avx2"))) inline __m256i load32(const Byte* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void store32(Byte* p, __m256i value) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), value);
}
__attribute__((target("avx2"))) inline __m256i widen8(__m128i numbers) { return _mm256_cvtepu16_epi32(numbers); }

__attribute__((target("avx2"))) inline __m256i marked32(__m256i widened) {
  const __m256i top = _mm256_cmpeq_epi32(widened, _mm256_set1_epi32(OldTop));
  return _mm256_or_si256(widened, _mm256_and_si256(top, _mm256_set1_epi32(0x7FFF0000)));
}

// The places of the 32 record bytes from "at".
template <std::size_t N>
__attribute__((target("avx2"))) inline __m256i places32(const Places<N>& places, std::size_t at) {
  return load32(reinterpret_cast<const Byte*>(places.place.data()) + at);
}

// The clamp vector of the 32 record bytes from "at".
template <std::size_t N>
__attribute__((target("avx2"))) inline __m256i clamps32(const Places<N>& places, std::size_t at) {
  return load32(places.clamp.data() + at);
}

// A text's length from its length byte, clamped to the room, in every byte of a vector.
__attribute__((target("avx2"))) inline __m256i lengthLimit(const Byte* lengthByte, std::size_t room) {
  return _mm256_min_epu8(_mm256_set1_epi8(static_cast<char>(*lengthByte)), _mm256_set1_epi8(static_cast<char>(room)));
}

__attribute__((target("avx2"))) void avx2EntryRecords(const Byte* old, Byte* out, std::size_t count) {
  constexpr std::size_t LongLengthAt = 1 + ShortTextRoom;
  const __m256i p0 = places32(EntryPlaces, 0), p1 = places32(EntryPlaces, 32), p2 = places32(EntryPlaces, 64),
                p3 = places32(EntryPlaces, 96);
  const __m256i c0 = clamps32(EntryPlaces, 0), c1 = clamps32(EntryPlaces, 32);
  const __m256i longFrom32 = load32(EntryPlaces.secondText.data() + 32);
  for (std::size_t i = 0; i < count; ++i, old += OldEntrySize, out += NewEntrySize) {
    const __m256i shortLimit = lengthLimit(old, ShortTextRoom);
    const __m256i longLimit = lengthLimit(old + LongLengthAt, LongTextRoom);
    const __m256i limit1 = _mm256_blendv_epi8(shortLimit, longLimit, longFrom32);
    store32(out, _mm256_min_epu8(_mm256_and_si256(load32(old), _mm256_cmpgt_epi8(shortLimit, p0)), c0));
    store32(out + 32, _mm256_min_epu8(_mm256_and_si256(load32(old + 32), _mm256_cmpgt_epi8(limit1, p1)), c1));
    store32(out + 64, _mm256_and_si256(load32(old + 64), _mm256_cmpgt_epi8(longLimit, p2)));
    store32(out + 96, _mm256_and_si256(load32(old + 96), _mm256_cmpgt_epi8(longLimit, p3)));
    // Numbers 0 to 7 over the last bytes of the last text vector, then numbers 8 and 9.
    store32(out + EntryNumbersOffset, marked32(widen8(load(old + EntryNumbersOffset))));
    const __m128i last = _mm_loadu_si32(old + EntryNumbersOffset + 2 * 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + EntryNumbersOffset + 4 * 8), marked(widenLow(last)));
  }
}

__attribute__((target("avx2"))) void avx2NoteRecords(const Byte* old, Byte* out, std::size_t count) {
  const __m256i p0 = places32(NotePlaces, 0), p1 = places32(NotePlaces, 32), p2 = places32(NotePlaces, 64);
  const __m256i c0 = clamps32(NotePlaces, 0);
  for (std::size_t i = 0; i < count; ++i, old += OldNoteSize, out += NewNoteSize) {
    const __m256i limit = lengthLimit(old, OldNoteRoom);
    store32(out, _mm256_min_epu8(_mm256_and_si256(load32(old), _mm256_cmpgt_epi8(limit, p0)), c0));
    store32(out + 32, _mm256_and_si256(load32(old + 32), _mm256_cmpgt_epi8(limit, p1)));
    // Old bytes 64 to 79, then zeros: new bytes 64 to 90, and 91 to 95 of the next record,
    // which that record's own stores overwrite. The last record of the block must not write
    // past itself: its bytes 75 to 90 are stored as in the SSE2 loop.
    const __m256i last = _mm256_and_si256(_mm256_zextsi128_si256(load(old + 64)), _mm256_cmpgt_epi8(limit, p2));
    if (i + 1 < count) {
      store32(out + 64, last);
    } else {
      store(out + 64, _mm256_castsi256_si128(last));
      store(out + NewNoteSize - 16, _mm_srli_si128(_mm256_castsi256_si128(last), NewNoteSize - 16 - 64));
    }
  }
}

__attribute__((target("avx2"))) void avx2FreeRecords(const Byte* old, Byte* out, std::size_t count) {
  constexpr std::size_t Step = 16;
  std::size_t done = 0;
  for (; done + Step <= count; done += Step) {
    const Byte* from = old + done * OldFreeSize;
    Byte* to = out + done * NewFreeSize;
    store32(to, _mm256_cvtepu16_epi32(load(from)));
    store32(to + 32, _mm256_cvtepu16_epi32(load(from + 16)));
  }
  detail::scalarFreeRecords(old + done * OldFreeSize, out + done * NewFreeSize, count - done);
}

// Sixteen records a step, three 32-byte vectors out; as in the SSSE3 loop, each 16-byte half is
// one byte shuffle of four old records. The halves take records 0-3 and 2-5, 4-7 and 8-11,
// 10-13 and 12-15, each loaded where it lies. The upper halves of the widened seconds are put
// in by one blend.
__attribute__((target("avx2"))) inline __m256i loadHalves(const Byte* low, const Byte* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(load(low)), load(high), 1);
}

__attribute__((target("avx2"))) void avx2IndexRecords(const Byte* old, Byte* out, std::size_t count) {
  constexpr std::size_t Step = 16;
  const __m256i ones = _mm256_set1_epi32(-1);
  const __m256i order01 = _mm256_setr_m128i(bytes<0, 1, 2, 3, 2, 3, 4, 5, 6, 7, 6, 7, 8, 9, 10, 11>(),
                                            bytes<2, 3, 4, 5, 6, 7, 6, 7, 8, 9, 10, 11, 10, 11, 12, 13>());
  const __m256i order20 = _mm256_setr_m128i(bytes<6, 7, 6, 7, 8, 9, 10, 11, 10, 11, 12, 13, 14, 15, 14, 15>(),
                                            bytes<0, 1, 2, 3, 2, 3, 4, 5, 6, 7, 6, 7, 8, 9, 10, 11>());
  const __m256i order12 = _mm256_setr_m128i(bytes<2, 3, 4, 5, 6, 7, 6, 7, 8, 9, 10, 11, 10, 11, 12, 13>(),
                                            bytes<6, 7, 6, 7, 8, 9, 10, 11, 10, 11, 12, 13, 14, 15, 14, 15>());
  const __m256i upper01 = _mm256_setr_m128i(wordMask<0, 0, -1, 0, 0, -1, 0, 0>(), wordMask<-1, 0, 0, -1, 0, 0, -1, 0>());
  const __m256i upper20 = _mm256_setr_m128i(wordMask<0, -1, 0, 0, -1, 0, 0, -1>(), wordMask<0, 0, -1, 0, 0, -1, 0, 0>());
  const __m256i upper12 = _mm256_setr_m128i(wordMask<-1, 0, 0, -1, 0, 0, -1, 0>(), wordMask<0, -1, 0, 0, -1, 0, 0, -1>());
  const auto place = [&](__m256i moved, __m256i upper) __attribute__((target("avx2"))) {
    const __m256i half = _mm256_srli_epi16(_mm256_cmpeq_epi16(moved, ones), 1);
    return _mm256_blendv_epi8(moved, half, upper);
  };
  std::size_t done = 0;
  for (; done + Step <= count; done += Step) {
    const Byte* from = old + done * OldIndexSize;
    Byte* to = out + done * NewIndexSize;
    store32(to, place(_mm256_shuffle_epi8(loadHalves(from, from + 8), order01), upper01));
    store32(to + 32, place(_mm256_shuffle_epi8(load32(from + 16), order20), upper20));
    store32(to + 64, place(_mm256_shuffle_epi8(loadHalves(from + 40, from + 48), order12), upper12));
  }
  ssse3IndexRecords(old + done * OldIndexSize, out + done * NewIndexSize, count - done);
}

}  // namespace

constexpr BlockPath detail::Sse2Path = {"sse2", sse2IndexRecords, sse2EntryRecords, sse2NoteRecords, sse2FreeRecords,
                                        detail::scalarKeywordRecords};
constexpr BlockPath detail::Ssse3Path = {"ssse3", ssse3IndexRecords, sse2EntryRecords, sse2NoteRecords,
                                         sse2FreeRecords, detail::scalarKeywordRecords};
constexpr BlockPath detail::Avx2Path = {"avx2", avx2IndexRecords, avx2EntryRecords, avx2NoteRecords,
                                        avx2FreeRecords, detail::scalarKeywordRecords};

bool detail::hasSsse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}
bool detail::hasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace velt

#endif
