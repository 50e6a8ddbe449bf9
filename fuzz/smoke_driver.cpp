// A short, deterministic fuzz run without libFuzzer: every file of a seed folder, then a number of
// mutants of them (bit flips, byte changes, inserted and deleted runs, splices of two seeds), fed
// to the target's LLVMFuzzerTestOneInput. The test suite runs it on every build so that a crash on
// an input close to the seeds shows up without a fuzzing tool chain.
//
//   <driver> SEED_FOLDER... ITERATIONS
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

class TRandom {
 public:
  std::uint32_t Next() {
    FState ^= FState << 13;
    FState ^= FState >> 17;
    FState ^= FState << 5;
    return FState;
  }
  std::size_t Below(std::size_t n) { return n ? Next() % n : 0; }

 private:
  std::uint32_t FState = 0x9E3779B9u;
};

std::vector<std::uint8_t> Mutate(const std::vector<std::vector<std::uint8_t>>& seeds, TRandom& rnd) {
  std::vector<std::uint8_t> d = seeds[rnd.Below(seeds.size())];
  const int edits = 1 + int(rnd.Below(8));
  for (int e = 0; e < edits; ++e) {
    switch (rnd.Below(6)) {
      case 0:  // flip a bit
        if (!d.empty()) d[rnd.Below(d.size())] ^= std::uint8_t(1u << rnd.Below(8));
        break;
      case 1:  // an interesting byte
        if (!d.empty()) {
          static const std::uint8_t bytes[] = {0, 0xFF, '<', '>', '"', '-', '.', 'e', '9', ';', '#', '('};
          d[rnd.Below(d.size())] = bytes[rnd.Below(sizeof bytes)];
        }
        break;
      case 2: {  // delete a run
        if (d.empty()) break;
        const std::size_t at = rnd.Below(d.size());
        const std::size_t n = std::min(d.size() - at, 1 + rnd.Below(64));
        d.erase(d.begin() + std::ptrdiff_t(at), d.begin() + std::ptrdiff_t(at + n));
        break;
      }
      case 3: {  // duplicate a run in place
        if (d.empty() || d.size() > (1u << 20)) break;
        const std::size_t at = rnd.Below(d.size());
        const std::size_t n = std::min(d.size() - at, 1 + rnd.Below(256));
        std::vector<std::uint8_t> run(d.begin() + std::ptrdiff_t(at), d.begin() + std::ptrdiff_t(at + n));
        d.insert(d.begin() + std::ptrdiff_t(at), run.begin(), run.end());
        break;
      }
      case 4: {  // splice in part of another seed
        const auto& o = seeds[rnd.Below(seeds.size())];
        if (o.empty()) break;
        const std::size_t from = rnd.Below(o.size());
        const std::size_t n = std::min(o.size() - from, 1 + rnd.Below(512));
        d.insert(d.begin() + std::ptrdiff_t(rnd.Below(d.size() + 1)), o.begin() + std::ptrdiff_t(from),
                 o.begin() + std::ptrdiff_t(from + n));
        break;
      }
      default:  // truncate
        if (!d.empty()) d.resize(rnd.Below(d.size()));
        break;
    }
  }
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER... ITERATIONS\n", argv[0]);
    return 2;
  }
  std::vector<std::vector<std::uint8_t>> seeds;
  std::vector<std::filesystem::path> files;
  for (int a = 1; a < argc - 1; ++a)
    for (const auto& e : std::filesystem::directory_iterator(argv[a]))
      if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "no seeds\n");
    return 2;
  }
  for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  TRandom rnd;
  const long iterations = std::strtol(argv[argc - 1], nullptr, 10);
  for (long i = 0; i < iterations; ++i) {
    const std::vector<std::uint8_t> d = Mutate(seeds, rnd);
    LLVMFuzzerTestOneInput(d.data(), d.size());
  }
  std::printf("%zu seeds, %ld mutants: no crash\n", seeds.size(), iterations);
  return 0;
}
