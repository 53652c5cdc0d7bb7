// The level-1 vector kernels: native results with the reference increment
// rules, and the loader that takes six of them from an external BLAS.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bfp/blas.hpp"
#include "support/engine_support.hpp"
#include "vexlin.h"

namespace {

using vx::blas;
using vx::native_blas;

using test_support::plugin_path;

// Debian's reference BLAS (or OpenBLAS through the alternatives link).
std::string system_blas() {
  for (const char* p : {"/usr/lib/x86_64-linux-gnu/libblas.so.3", "/usr/lib/aarch64-linux-gnu/libblas.so.3",
                        "/usr/lib64/libblas.so.3", "/usr/lib/libblas.so.3"})
    if (access(p, R_OK) == 0) return p;
  return "";
}

class Blas : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::init_blas();
    vx::unload_blas_library();
  }
  void TearDown() override { vx::unload_blas_library(); }
};

TEST_F(Blas, NativeKernelsFollowTheReferenceIncrementRules) {
  const vx::blas_kernels& k = native_blas();
  int n = 3, one = 1, two = 2, minus1 = -1, zero = 0;
  {
    double x[] = {3, -7, 7};
    EXPECT_EQ(k.idamax(&n, x, &one), 2);  // the first of equal magnitudes
    int n0 = 0, n1 = 1;
    EXPECT_EQ(k.idamax(&n0, x, &one), 0);
    EXPECT_EQ(k.idamax(&n, x, &zero), 0);
    EXPECT_EQ(k.idamax(&n, x, &minus1), 0);
    EXPECT_EQ(k.idamax(&n1, x, &one), 1);
    double y[] = {1, 100, -2, 100, 5, 100};
    EXPECT_EQ(k.idamax(&n, y, &two), 3);  // 1, -2, 5
  }
  {
    double x[] = {1, 2, 3, 4, 5, 6};
    double y[] = {10, 20, 30};
    // x walked with step 2 (1, 3, 5), y backwards from its last element.
    EXPECT_EQ(k.ddot(&n, x, &two, y, &minus1), 1 * 30 + 3 * 20 + 5 * 10);
    int n0 = 0;
    EXPECT_EQ(k.ddot(&n0, x, &one, y, &one), 0);
  }
  {
    double x[] = {1, 2, 3};
    double y[] = {0, 0, 0};
    k.dcopy(&n, x, &one, y, &minus1);
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{3, 2, 1}));
    double a = 2;
    k.daxpy(&n, &a, x, &minus1, y, &one);  // y += 2 * (3, 2, 1)
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{9, 6, 3}));
    double a0 = 0;
    k.daxpy(&n, &a0, x, &one, y, &one);
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{9, 6, 3}));
    k.dswap(&n, x, &one, y, &one);
    EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{9, 6, 3}));
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{1, 2, 3}));
    double s = -0.5;
    k.dscal(&n, &s, x, &one);
    EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{-4.5, -3, -1.5}));
    k.dscal(&n, &s, x, &minus1);  // nothing, as in the reference kernel
    EXPECT_EQ(x[0], -4.5);
  }
  {
    // Unit stride fills in groups of seven after the remainder.
    for (int count : {1, 6, 7, 8, 15}) {
      std::vector<double> v(count + 1, -1);
      double value = 2.5;
      k.dsetval(&count, &value, v.data(), &one);
      for (int i = 0; i < count; i++) EXPECT_EQ(v[i], 2.5) << count;
      EXPECT_EQ(v[count], -1) << count;
    }
    double v[] = {0, 0, 0, 0, 0};
    double value = 1;
    k.dsetval(&n, &value, v, &two);
    EXPECT_EQ(std::vector<double>(v, v + 5), (std::vector<double>{1, 0, 1, 0, 1}));
    double m[] = {1, -9, 4};
    EXPECT_EQ(k.dmaxabs(&n, m), 9);
  }
}

TEST_F(Blas, WrappersTakeOneBasedArrays) {
  double x[] = {99, 3, -7, 7};  // element 0 is not part of the vector
  EXPECT_EQ(vx::blas_idamax(3, x, 1), 2);
  EXPECT_EQ(vx::blas_dmaxabs(3, x), 7);
  double y[] = {99, 1, 1, 1};
  EXPECT_EQ(vx::blas_ddot(3, x, 1, y, 1), 3);
  vx::blas_daxpy(3, 1, x, 1, y, 1);
  EXPECT_EQ(y[0], 99);
  EXPECT_EQ(y[2], -6);
  vx::blas_dsetval(3, 0, y, 1);
  EXPECT_EQ(y[0], 99);
  EXPECT_EQ(y[3], 0);
}

TEST_F(Blas, ModelsStartOnTheNativeKernelsWithoutMyBLAS) {
  model_rec* lp = make_lp(1, 1);
  ASSERT_NE(lp, nullptr);
  EXPECT_TRUE(vx::is_native_blas());
  EXPECT_EQ(&blas(), &native_blas());
  double x[] = {0, 3, -7, 7};
  EXPECT_EQ(vx::blas_idamax(3, x, 1), 2);
  delete_lp(lp);
}

TEST_F(Blas, LibrariesWithoutTheKernelsAreRefused) {
  EXPECT_FALSE(vx::load_blas_library("/nonexistent/libblas.so.3"));
  EXPECT_TRUE(vx::is_native_blas());
  EXPECT_FALSE(vx::load_blas_library(plugin_path("blas_fixture_noddot").c_str()));
  EXPECT_TRUE(vx::is_native_blas());
  EXPECT_EQ(blas().ddot, native_blas().ddot);
  EXPECT_EQ(blas().idamax, native_blas().idamax);
  // Without a name nothing changes while the native kernels are in place.
  EXPECT_FALSE(vx::unload_blas_library());
}

// The reference BLAS loaded by path gives the native kernels' results.
TEST_F(Blas, ExternalLibraryMatchesTheNativeKernels) {
  const std::string lib = system_blas();
  if (lib.empty()) GTEST_SKIP() << "no libblas.so.3 installed";
  ASSERT_TRUE(vx::load_blas_library(lib.c_str()));
  EXPECT_FALSE(vx::is_native_blas());
  const vx::blas_kernels& ext = blas();
  const vx::blas_kernels& nat = native_blas();
  ASSERT_NE(ext.ddot, nat.ddot);
  EXPECT_EQ(ext.dsetval, nat.dsetval);  // native only
  EXPECT_EQ(ext.dmaxabs, nat.dmaxabs);

  std::mt19937 rng(7);
  std::uniform_int_distribution<int> value(-50, 50);  // integers: every sum exact in any order
  for (int n : {0, 1, 5, 13, 40}) {
    for (int incx : {1, 3, -2}) {
      for (int incy : {1, -1, 2}) {
        SCOPED_TRACE("n " + std::to_string(n) + " incx " + std::to_string(incx) + " incy " + std::to_string(incy));
        const size_t len = static_cast<size_t>(std::max(1, n) * 3);
        std::vector<double> x(len), y(len);
        for (auto& v : x) v = value(rng);
        for (auto& v : y) v = value(rng);
        EXPECT_EQ(ext.ddot(&n, x.data(), &incx, y.data(), &incy), nat.ddot(&n, x.data(), &incx, y.data(), &incy));
        EXPECT_EQ(ext.idamax(&n, x.data(), &incx), nat.idamax(&n, x.data(), &incx));
        auto run = [&](auto kernel) {
          std::vector<double> xe = x, ye = y, xn = x, yn = y;
          kernel(ext, xe, ye);
          kernel(nat, xn, yn);
          EXPECT_EQ(xe, xn);
          EXPECT_EQ(ye, yn);
        };
        run([&](const vx::blas_kernels& k, std::vector<double>& a, std::vector<double>& b) {
          double alpha = -3;
          k.daxpy(&n, &alpha, a.data(), &incx, b.data(), &incy);
        });
        run([&](const vx::blas_kernels& k, std::vector<double>& a, std::vector<double>& b) {
          k.dcopy(&n, a.data(), &incx, b.data(), &incy);
        });
        run([&](const vx::blas_kernels& k, std::vector<double>& a, std::vector<double>& b) {
          k.dswap(&n, a.data(), &incx, b.data(), &incy);
        });
        run([&](const vx::blas_kernels& k, std::vector<double>& a, std::vector<double>&) {
          double alpha = 0.5;
          k.dscal(&n, &alpha, a.data(), &incx);
        });
      }
    }
  }
  // Creating and deleting a model leaves the process-wide choice alone.
  delete_lp(make_lp(2, 2));
  EXPECT_FALSE(vx::is_native_blas());
  EXPECT_TRUE(vx::unload_blas_library());
  EXPECT_TRUE(vx::is_native_blas());
  // Loading the same library again reuses what is already mapped.
  EXPECT_TRUE(vx::load_blas_library(lib.c_str()));
  EXPECT_EQ(blas().ddot, ext.ddot);
}

// Kernels called on several threads while another thread loads and unloads
// the external library: every call runs a complete, mapped kernel.
TEST_F(Blas, KernelsStaySafeWhileTheLibraryChangesOnAnotherThread) {
  const std::string lib = system_blas();
  if (lib.empty()) GTEST_SKIP() << "no libblas.so.3 installed";
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; t++) {
    workers.emplace_back([&]() {
      std::vector<double> x(65, 1.0), y(65, 2.0);
      while (!stop.load()) {
        if (vx::blas_ddot(64, x.data(), 1, y.data(), 1) != 128) wrong++;
        if (vx::blas_idamax(64, y.data(), 1) != 1) wrong++;
        model_rec* lp = make_lp(1, 1);
        delete_lp(lp);
      }
    });
  }
  for (int i = 0; i < 200; i++) {
    EXPECT_TRUE(vx::load_blas_library(lib.c_str()));
    vx::unload_blas_library();
  }
  stop = true;
  for (auto& w : workers) w.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Run only as a child of the test below: reports which kernels the first
// model of a fresh process got.
TEST(BlasProbe, FirstModelOfTheProcess) {
  const char* out = std::getenv("VEXLIN_BLAS_PROBE");
  if (out == nullptr) GTEST_SKIP() << "run by AutomaticLibraryOnlyThroughTheLoaderSearch";
  model_rec* lp = make_lp(0, 0);
  ASSERT_NE(lp, nullptr);
  std::ofstream(out) << (vx::is_native_blas() ? "native" : "external");
  delete_lp(lp);
}

// "myBLAS" is found by the loader's standard search (here LD_LIBRARY_PATH),
// never in the working directory.
TEST_F(Blas, AutomaticLibraryOnlyThroughTheLoaderSearch) {
  const std::string lib = system_blas();
  if (lib.empty()) GTEST_SKIP() << "no libblas.so.3 installed";
  char self[4096];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(len, 0);
  self[len] = '\0';
  const std::string dir = ::testing::TempDir() + "myblas_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  {
    std::ifstream in(lib, std::ios::binary);
    std::ofstream out(dir + "/libmyBLAS.so", std::ios::binary);
    out << in.rdbuf();
  }
  const std::string result = dir + "/probe.txt";
  auto probe = [&](const std::string& env) {
    std::remove(result.c_str());
    std::string cmd = "cd '" + dir + "' && env -u LD_LIBRARY_PATH " + env + " VEXLIN_BLAS_PROBE='" + result + "' '" +
                      self + "' --gtest_filter=BlasProbe.FirstModelOfTheProcess > /dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
    std::ifstream in(result);
    std::string word;
    in >> word;
    return word;
  };
  EXPECT_EQ(probe(""), "native");  // the library sits in the working directory only
  EXPECT_EQ(probe("LD_LIBRARY_PATH='" + dir + "'"), "external");
  std::remove(result.c_str());
  std::remove((dir + "/libmyBLAS.so").c_str());
  rmdir(dir.c_str());
}

}  // namespace
