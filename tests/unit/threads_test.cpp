// Models are independent: solving different models on several threads at
// once gives exactly the results of the same solves run one after another.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "vexlin.h"

namespace {

struct Job {
  std::string file;
  enum Kind { MPS, LP } kind;
};

struct Result {
  int status = -99;
  double objective = 0;
  std::vector<double> values;
};

Result run(const Job& job) {
  Result r;
  model_rec* lp = job.kind == Job::MPS ? read_MPS(job.file.c_str(), VERB_SILENT)
                                       : read_LP(job.file.c_str(), VERB_SILENT, nullptr);
  if (lp == nullptr) return r;
  set_verbose(lp, VERB_SILENT);
  r.status = solve(lp);
  r.objective = get_objective(lp);
  r.values.assign(get_Ncolumns(lp), 0.0);
  if (!r.values.empty()) get_variables(lp, r.values.data());
  delete_lp(lp);
  return r;
}

TEST(Threads, ConcurrentSolvesEqualSequentialOnes) {
  const std::filesystem::path bench = VEXLIN_BENCH_DIR;
  if (!std::filesystem::exists(bench / "netlib" / "afiro.mps")) GTEST_SKIP() << "no benchmark models";

  // LP copies of two models, so that the LP reader runs concurrently too.
  const auto tmp = std::filesystem::temp_directory_path() / ("vexlin_threads_" + std::to_string(::getpid()));
  std::filesystem::create_directories(tmp);
  std::vector<Job> jobs;
  for (const char* m : {"afiro", "sc50a", "blend", "adlittle", "share2b"})
    jobs.push_back({(bench / "netlib" / (std::string(m) + ".mps")).string(), Job::MPS});
  for (const char* m : {"p0033", "flugpl"})
    jobs.push_back({(bench / "miplib" / (std::string(m) + ".mps")).string(), Job::MPS});
  for (const char* m : {"sc105", "p0033"}) {
    const std::string sub = std::string(m) == "p0033" ? "miplib" : "netlib";
    model_rec* lp = read_MPS((bench / sub / (std::string(m) + ".mps")).c_str(), VERB_SILENT);
    ASSERT_NE(lp, nullptr) << m;
    const auto out = tmp / (std::string(m) + ".lp");
    set_verbose(lp, VERB_SILENT);
    ASSERT_TRUE(write_lp(lp, out.c_str())) << m;
    delete_lp(lp);
    jobs.push_back({out.string(), Job::LP});
  }

  std::vector<Result> sequential;
  for (const auto& j : jobs) sequential.push_back(run(j));
  for (size_t i = 0; i < jobs.size(); ++i) {
    // A MIP search may end sub-optimal under its default limits; what counts
    // here is that every thread gets the same answer.
    ASSERT_TRUE(sequential[i].status == STATUS_OPTIMAL || sequential[i].status == STATUS_SUBOPTIMAL)
        << jobs[i].file << " status " << sequential[i].status;
  }

  // Eight threads, each working through the whole list from its own offset,
  // so that different models are in flight at the same moment.
  constexpr int kThreads = 8;
  std::vector<std::vector<Result>> concurrent(kThreads, std::vector<Result>(jobs.size()));
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t)
    pool.emplace_back([&, t] {
      for (size_t k = 0; k < jobs.size(); ++k) {
        const size_t i = (k + t) % jobs.size();
        concurrent[t][i] = run(jobs[i]);
      }
    });
  for (auto& th : pool) th.join();

  for (int t = 0; t < kThreads; ++t)
    for (size_t i = 0; i < jobs.size(); ++i) {
      EXPECT_EQ(concurrent[t][i].status, sequential[i].status) << jobs[i].file << " thread " << t;
      EXPECT_EQ(concurrent[t][i].objective, sequential[i].objective) << jobs[i].file << " thread " << t;
      EXPECT_EQ(concurrent[t][i].values, sequential[i].values) << jobs[i].file << " thread " << t;
    }
  std::filesystem::remove_all(tmp);
}

}  // namespace
