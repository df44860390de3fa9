# Stands in for a check whose tool is missing (cmake -DTOOL=name -P missing_tool.cmake): skipped
# by hand, failed when HULLMARK_REQUIRE_TOOLS is set, as test.sh does.
if("$ENV{HULLMARK_REQUIRE_TOOLS}")
    message(FATAL_ERROR "${TOOL} is not installed, and HULLMARK_REQUIRE_TOOLS is set")
endif()
message("${TOOL} is not installed: skipped")
