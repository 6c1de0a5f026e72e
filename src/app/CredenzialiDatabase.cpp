/*
 * Builds the database login from ISC_USER and ISC_PASSWORD, each falling back to a built-in value
 * when the variable is not set.
 */
#include "app/CredenzialiDatabase.h"

#include "common/Environment.h"

#include <string>

namespace qorita {
namespace {

// The calling application's database account.
constexpr const char* DefaultUserName = "SYSDBA";
constexpr const char* BuiltInPassword = "quillbark";

// An empty variable counts as unset, so ISC_USER= still gives SYSDBA.
std::string FromEnvironment(const char* AName, const char* ADefault)
{
    const std::optional<std::string> value = EnvironmentText(AName);
    return value && !value->empty() ? *value : std::string(ADefault);
}

}  // namespace

fb::TFbConnectionOptions CredenzialiDatabase()
{
    return {FromEnvironment("ISC_USER", DefaultUserName), FromEnvironment("ISC_PASSWORD", BuiltInPassword)};
}

}  // namespace qorita
