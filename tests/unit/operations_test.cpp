// The operation table: strict argument decoding, arity, results and the
// login gate, through the same entry point the shell uses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/operations.h"
#include "core/version.h"

using namespace sorvanta;
using nlohmann::json;

namespace {

App& app() {
    static App a([] {
        Settings s;
        s.dataDir = "/nonexistent-sorvanta-test";
        return s;
    }());
    return a;
}

}  // namespace

TEST(OperationsTest, GetAppInfoAnswersOnlyTheVersion) {
    auto r = callOperation(app(), "GetAppInfo", "[]");
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(json::parse(r.json), json({{"version", kVersion}}));
}

TEST(OperationsTest, LogFrontendPrefixesTheLevelAndHasNoResult) {
    testing::internal::CaptureStdout();
    auto r = callOperation(app(), "LogFrontend", R"(["INFO","Login berhasil! Menyiapkan antarmuka aplikasi..."])");
    auto out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json, "") << "no result: the promise resolves with no value";
    EXPECT_EQ(out, "[FRONTEND-INFO] Login berhasil! Menyiapkan antarmuka aplikasi...\n");
}

TEST(OperationsTest, NullDecodesAsTheEmptyValue) {
    testing::internal::CaptureStdout();
    auto r = callOperation(app(), "Log", "[null, null]");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[] \n");
    EXPECT_TRUE(r.ok);
}

TEST(OperationsTest, RejectedCallsNeverRun) {
    struct Kasus {
        const char* nama;
        const char* operasi;
        const char* args;
    };
    const Kasus kasus[] = {
        {"one argument too few", "Log", R"(["INFO"])"},     {"one argument too many", "GetAppInfo", R"([1])"},
        {"number for text", "Log", R"(["INFO", 5])"},       {"bool for text", "Log", R"([true, "x"])"},
        {"object for text", "Log", R"(["INFO", {"a":1}])"}, {"array for text", "Log", R"(["INFO", ["x"]])"},
        {"not an array", "Log", R"({"0":"INFO","1":"x"})"}, {"not json", "Log", R"(["INFO", )"},
        {"unknown operation", "HapusSemua", "[]"},
    };
    for (const auto& k : kasus) {
        testing::internal::CaptureStdout();
        auto r = callOperation(app(), k.operasi, k.args);
        auto out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(r.ok) << k.nama;
        EXPECT_FALSE(r.json.empty()) << k.nama << ": a rejection carries an error text";
        EXPECT_EQ(out, "") << k.nama << ": the operation must not run";
    }
}

TEST(OperationsTest, EveryOperationIsListed) {
    auto names = operationNames();
    for (const char* n : {"GetAppInfo", "Log", "LogFrontend"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}
