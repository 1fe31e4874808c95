// Every vector path of the pattern kernels produces exactly what the scalar
// reference produces: the same words when filling, the same list of damaged
// sectors when checking, on intact, corrupted and random buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/kernels/pattern_kernels.h"

namespace zandrel::kernels {
namespace {

constexpr size_t UNIT_SECTORS = 2048;
constexpr uint64_t GIB = uint64_t{1} << 30;

// The scalar path's fill is the reference that every vector path and every damage case below is
// measured against.
std::vector<uint64_t> ScalarPattern(size_t sectors, uint64_t offset) {
  std::vector<uint64_t> words(sectors * WORDS_PER_SECTOR);
  KernelsFor(KernelPath::kScalar).fill(words.data(), sectors, offset);
  return words;
}

// The list is made one entry longer than the sector count and prefilled, then cut to the count
// findDamaged returns. Only the indices the kernel reports reach a comparison, in the order it
// wrote them.
std::vector<uint32_t> Damaged(const PatternKernels& k, const std::vector<uint64_t>& words,
                              uint64_t offset) {
  const size_t sectors = words.size() / WORDS_PER_SECTOR;
  std::vector<uint32_t> damaged(sectors + 1, 0xDEADBEEF);
  const size_t n = k.findDamaged(words.data(), sectors, offset, damaged.data());
  damaged.resize(n);
  return damaged;
}

// Single words of one-sector patterns at offsets 0, 512 and 1 GiB are fixed here, so a change to
// the scalar formula itself fails. The path tests would miss it, because they only compare with
// the scalar path.
TEST(ScalarPattern, MatchesTheWorkedValues) {
  struct Case {
    uint64_t offset;
    size_t word;
    uint64_t value;
  };
  const Case cases[] = {
      {0, 0, 0x0000000000000000}, {0, 1, 0x0000000000000011},   {0, 2, 0x0000001100000110},
      {512, 0, 0x0000000000000200}, {512, 1, 0x0000020000001E11}, {GIB, 0, 0x0000000040000000},
      {GIB, 1, 0x40000003C0000011},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScalarPattern(1, c.offset)[c.word], c.value)
        << "offset " << c.offset << " word " << c.word;
  }
  // Buffers for B and B + 1 MiB continue each other.
  const auto two = ScalarPattern(2 * UNIT_SECTORS, 5 * (uint64_t{1} << 20));
  // The second half of the two-unit buffer from 5 MiB starts at word 2048 * 64 and must equal a
  // fresh unit for 6 MiB. The pattern depends only on a sector's absolute offset, not on where the
  // buffer began.
  const auto second = ScalarPattern(UNIT_SECTORS, 6 * (uint64_t{1} << 20));
  EXPECT_TRUE(std::equal(second.begin(), second.end(), two.begin() + UNIT_SECTORS * 64));
}

class KernelPathTest : public ::testing::TestWithParam<KernelPath> {
 protected:
  // A path this CPU lacks is skipped with the reason KernelPathSupported gives, not failed.
  void SetUp() override {
    const char* why = "";
    if (!KernelPathSupported(GetParam(), &why)) GTEST_SKIP() << why;
  }
  const PatternKernels& Kernels() const { return KernelsFor(GetParam()); }
};

TEST_P(KernelPathTest, FillEqualsScalarAndStaysInItsSectors) {
  const uint64_t offsets[] = {
      0,
      512,
      GIB,
      (uint64_t{1} << 32) - 512 * 3,  // the carry into the upper half inside the buffer
      0x0123456789ABCE00,
      ~uint64_t{0} - 512 * 4 + 1,  // wraps around 2^64 inside the buffer
  };
  const size_t counts[] = {1, 3, 7, UNIT_SECTORS};
  constexpr uint64_t GUARD = 0xA5A5A5A5A5A5A5A5;
  for (uint64_t offset : offsets) {
    for (size_t sectors : counts) {
      const auto expected = ScalarPattern(sectors, offset);
      // On a cache line boundary (as a unit buffer is) and one word beside it.
      for (size_t misalign : {size_t{0}, size_t{1}}) {
        // There are 24 spare guard words: up to 7 to reach a cache line, 1 for the misaligned
        // case, and the rest stay behind the sectors to catch overruns.
        std::vector<uint64_t> storage(expected.size() + 24, GUARD);
        // This is the word distance to the next 64-byte boundary. For example, an address 40 bytes
        // past a boundary gives (64 - 40) % 64 / 8 = 3 words, and an aligned address gives 0.
        const size_t toLine = (64 - reinterpret_cast<uintptr_t>(storage.data()) % 64) % 64 / 8;
        uint64_t* words = storage.data() + toLine + misalign;
        Kernels().fill(words, sectors, offset);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), words))
            << "offset " << offset << ", " << sectors << " sectors, misaligned by " << misalign;
        // Every word before or after the filled range must still hold GUARD, so writes outside it
        // on either side are caught.
        for (uint64_t* w = storage.data(); w < storage.data() + storage.size(); ++w) {
          if (w < words || w >= words + expected.size()) {
            ASSERT_EQ(*w, GUARD) << "wrote outside its sectors";
          }
        }
      }
    }
  }
}

TEST_P(KernelPathTest, IntactBuffersHaveNoDamagedSector) {
  // The last offset, 2^64 - 512, makes the unit's sector offsets wrap past 2^64.
  for (uint64_t offset : {uint64_t{0}, 7 * GIB, ~uint64_t{0} - 511}) {
    EXPECT_TRUE(Damaged(Kernels(), ScalarPattern(UNIT_SECTORS, offset), offset).empty());
  }
  // The right data checked at the wrong offset is damaged everywhere.
  EXPECT_EQ(Damaged(Kernels(), ScalarPattern(UNIT_SECTORS, GIB), GIB + 512).size(),
            UNIT_SECTORS);
}

// Each case changes some sectors of an intact unit and names them.
struct Corruption {
  const char* name;
  // These are the expected damaged indices in ascending order, compared as a whole with the
  // kernel's list.
  std::vector<uint32_t> sectors;
  // The callback gets the sector's first word and that sector's own byte offset.
  void (*apply)(uint64_t* sector, uint64_t offset);
};

// The lane case flips word (o >> 9) % 64 at bit (o >> 9) % 64. At the test offset 3 GiB + 5 MiB,
// sector 3 has o >> 9 ≡ 3 mod 64, so it flips word 3, bit 3; sectors 4 and 9 flip word 4 bit 4 and
// word 9 bit 9.
const Corruption CORRUPTIONS[] = {
    {"one bit in word 0", {0, 1000, 2047}, [](uint64_t* s, uint64_t) { s[0] ^= 1; }},
    {"top bit of word 63", {5, 2046}, [](uint64_t* s, uint64_t) { s[63] ^= uint64_t{1} << 63; }},
    {"one bit in each vector lane",
     {3, 4, 9},
     [](uint64_t* s, uint64_t o) { s[(o >> 9) % 64] ^= uint64_t{1} << ((o >> 9) % 64); }},
    {"all zero", {17, 18, 19}, [](uint64_t* s, uint64_t) { std::fill(s, s + 64, 0); }},
    {"pattern of offset 0", {100}, [](uint64_t* s, uint64_t) {
       KernelsFor(KernelPath::kScalar).fill(s, 1, 0);
     }},
    {"pattern of a foreign offset",
     {1, 2047},
     [](uint64_t* s, uint64_t o) { KernelsFor(KernelPath::kScalar).fill(s, 1, o + 8 * GIB); }},
    {"word 0 right, the rest another offset's",
     {1500},
     [](uint64_t* s, uint64_t o) {
       // Word 0 keeps the sector's own offset while the rest is the next sector's pattern, so a
       // check of word 0 alone would miss this damage.
       KernelsFor(KernelPath::kScalar).fill(s, 1, o + 512);
       s[0] = o;
     }},
};

TEST_P(KernelPathTest, FindsExactlyTheCorruptedSectors) {
  const uint64_t offset = 3 * GIB + 0x500000;
  for (const Corruption& c : CORRUPTIONS) {
    auto words = ScalarPattern(UNIT_SECTORS, offset);
    for (uint32_t i : c.sectors) c.apply(&words[i * WORDS_PER_SECTOR], offset + 512 * i);
    EXPECT_EQ(Damaged(Kernels(), words, offset), c.sectors) << c.name;
    // The scalar path is held to the same lists, so the expected indices are proven right, not
    // just agreed on.
    EXPECT_EQ(Damaged(KernelsFor(KernelPath::kScalar), words, offset), c.sectors) << c.name;
  }
}

TEST_P(KernelPathTest, AgreesWithScalarOnRandomDamage) {
  std::mt19937_64 rng(20261213);
  for (int round = 0; round < 200; ++round) {
    // Clearing the low 20 bits makes the offset a multiple of 1 MiB, as a unit's start is.
    const uint64_t offset = (rng() & ~uint64_t{0xFFFFF});
    // Every fourth round uses a short buffer of 1 to 100 sectors instead of a full unit.
    const size_t sectors = round % 4 == 0 ? 1 + rng() % 100 : UNIT_SECTORS;
    auto words = ScalarPattern(sectors, offset);
    std::set<uint32_t> changed;
    const size_t flips = rng() % 40;
    for (size_t f = 0; f < flips; ++f) {
      const size_t word = rng() % words.size();
      words[word] ^= uint64_t{1} << (rng() % 64);
      changed.insert(static_cast<uint32_t>(word / WORDS_PER_SECTOR));
    }
    // A flip can be undone by a second one at the same bit, so the truth is
    // whatever the scalar reference finds; check it against the flips too.
    const auto expected = Damaged(KernelsFor(KernelPath::kScalar), words, offset);
    // Every sector the reference reports must be one the flips touched. std::includes needs both
    // ranges sorted, which the set gives and the ascending kernel list matches.
    EXPECT_TRUE(std::includes(changed.begin(), changed.end(), expected.begin(), expected.end()));
    EXPECT_EQ(Damaged(Kernels(), words, offset), expected) << "round " << round;
  }
  std::vector<uint64_t> noise(UNIT_SECTORS * WORDS_PER_SECTOR);
  for (uint64_t& w : noise) w = rng();
  // Random words at offset 0 match no pattern, so every sector counts as damaged.
  EXPECT_EQ(Damaged(Kernels(), noise, 0).size(), UNIT_SECTORS);
}

INSTANTIATE_TEST_SUITE_P(AllPaths, KernelPathTest, ::testing::ValuesIn(ALL_KERNEL_PATHS),
                         [](const ::testing::TestParamInfo<KernelPath>& param) {
                           return std::string(KernelPathName(param.param));
                         });

TEST(KernelDispatch, UsesTheWidestSupportedPathAndCanBeSwitched) {
  // Before any switch, the active path is the widest one this CPU supports.
  EXPECT_EQ(ActiveKernels().path, WidestKernelPath());
  for (KernelPath path : ALL_KERNEL_PATHS) {
    // SelectKernelPath reports whether it switched, which is exactly whether the path is
    // supported.
    EXPECT_EQ(SelectKernelPath(path), KernelPathSupported(path));
    if (KernelPathSupported(path)) {
      EXPECT_EQ(ActiveKernels().path, path);
    }
  }
  // The widest path is restored, so later tests run on the default selection.
  SelectKernelPath(WidestKernelPath());
}

}  // namespace
}  // namespace zandrel::kernels
