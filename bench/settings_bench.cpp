// The settings store at start-up and at shutdown, on stores of 10, 10,000 and 100,000 keys: what
// the editor does with it when its window is built (the store's key, the recently-used list,
// the document type, the options) and when it closes (the options and the list). Each is one
// read of the store and one locked write; the time should grow linearly with the store.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/file_io.h"
#include "platform/file_registry.h"
#include "shell/association.h"
#include "shell/mru_list.h"
#include "shell/settings.h"

namespace {

using namespace quarvel;

constexpr const char* kSection = "Quarvel - Beta";
constexpr const char* kProgram = "/usr/bin/quarvel";

// A store folder whose current-user file holds `keys` keys of other programs, one value each,
// beside the editor's own keys and values of an earlier run.
class Store {
 public:
  explicit Store(long keys) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quarvel-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = tmpl;
    // Other programs' keys, written as the registry editor exports them.
    std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\n";
    for (long i = 0; i < keys; ++i)
      text += "[HKEY_CURRENT_USER\\Software\\Program" + std::to_string(i) + "]\n\"Setting\"=\"value " +
              std::to_string(i) + "\"\n\n";
    makeFolders(folder_, 0700);
    writeFileAtomically(folder_ + "/HKEY_CURRENT_USER.reg",
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // The editor's own, from an earlier run.
    FileRegistry registry(folder_);
    RegistryBatch batch(registry);
    EditorOptions options;
    TRegIniFile settings(registry);
    writeOptions(settings, kSection, options);
    TdfsMRUFileList recent;
    for (const char* f : {"/data/d.jam", "/data/c.jam", "/data/b.jam", "/data/a.jam"}) recent.add(f);
    recent.store(registry);
    batch.commit();
  }
  ~Store() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

Store& storeOf(long keys) {
  static std::map<long, std::unique_ptr<Store>> stores;
  auto& store = stores[keys];
  if (!store) store = std::make_unique<Store>(keys);
  return *store;
}

void startUp(Registry& registry, EditorOptions& options, TdfsMRUFileList& recent) {
  RegistryBatch batch(registry);
  TRegIniFile settings(registry);
  recent.load(registry);
  TMILAssociate association(registry);
  association.configure(kSection, kProgram);
  association.writeDocumentType();
  readOptions(settings, kSection, options, "", kProgram);
  batch.commit();
}

void BM_StartUpReads(benchmark::State& state) {
  const Store& store = storeOf(state.range(0));
  for (auto _ : state) {
    FileRegistry registry(store.folder());
    EditorOptions options;
    TdfsMRUFileList recent;
    startUp(registry, options, recent);
    benchmark::DoNotOptimize(options);
  }
  state.SetComplexityN(state.range(0));
}

void BM_ShutdownWrites(benchmark::State& state) {
  const Store& store = storeOf(state.range(0));
  FileRegistry registry(store.folder());
  EditorOptions options;
  TdfsMRUFileList recent;
  startUp(registry, options, recent);
  for (auto _ : state) {
    // Something changed in the run, so the file is really written.
    options.ShowGrid = !options.ShowGrid;
    recent.add(options.ShowGrid ? "/data/e.jam" : "/data/f.jam");
    RegistryBatch batch(registry);
    TRegIniFile settings(registry);
    writeOptions(settings, kSection, options);
    recent.store(registry);
    batch.commit();
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_StartUpReads)->Arg(10)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ShutdownWrites)->Arg(10)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
