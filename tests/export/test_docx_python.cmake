# A real consumer of .docx files: python-docx opens the full report of the sample inspection
# and checks its paragraphs, tables and pictures. Skipped when python3 or its docx module is
# missing, unless HULLMARK_REQUIRE_TOOLS is set (as test.sh does): then that fails.
add_executable(docx_report_generator ${CMAKE_CURRENT_SOURCE_DIR}/docx_report_generator.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/export_fixture.cpp ${CMAKE_CURRENT_SOURCE_DIR}/export_fixture.h)
target_link_libraries(docx_report_generator PRIVATE hullmark_export hullmark_test_support hullmark_options Qt6::Test)

set(docx_python_report ${CMAKE_CURRENT_BINARY_DIR}/python_check_report.docx)
add_test(NAME docx_python_report COMMAND docx_report_generator ${docx_python_report})
set_tests_properties(docx_python_report PROPERTIES FIXTURES_SETUP docx_python_report
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
set(docx_python_signed_report ${CMAKE_CURRENT_BINARY_DIR}/python_check_signed_report.docx)
add_test(NAME docx_python_signed_report COMMAND docx_report_generator --signed ${docx_python_signed_report})
set_tests_properties(docx_python_signed_report PROPERTIES FIXTURES_SETUP docx_python_signed_report
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The first python3 that has the docx module (Debian's python3-docx lives beside the system
# interpreter, which need not be the first python3 on the path).
find_program(HULLMARK_PYTHON3 python3)
set(docx_python)
foreach(candidate ${HULLMARK_PYTHON3} /usr/bin/python3)
    if(NOT docx_python AND EXISTS ${candidate})
        execute_process(COMMAND ${candidate} -c "import docx" RESULT_VARIABLE no_docx OUTPUT_QUIET ERROR_QUIET)
        if(no_docx EQUAL 0)
            set(docx_python ${candidate})
        endif()
    endif()
endforeach()

if(docx_python)
    add_test(NAME docx_python_check
        COMMAND ${docx_python} ${CMAKE_CURRENT_SOURCE_DIR}/check_docx.py ${docx_python_report})
    set_tests_properties(docx_python_check PROPERTIES FIXTURES_REQUIRED docx_python_report SKIP_RETURN_CODE 77)
    add_test(NAME docx_python_signed_check
        COMMAND ${docx_python} ${CMAKE_CURRENT_SOURCE_DIR}/check_docx.py --signed ${docx_python_signed_report})
    set_tests_properties(docx_python_signed_check PROPERTIES FIXTURES_REQUIRED docx_python_signed_report
        SKIP_RETURN_CODE 77)
else()
    # test.sh installs python3-docx and sets HULLMARK_REQUIRE_TOOLS: there its absence is an
    # installation fault. By hand the check is still registered and runs, reporting itself
    # skipped (or failed, when the variable is set by the time it runs).
    if("$ENV{HULLMARK_REQUIRE_TOOLS}")
        message(FATAL_ERROR "python3 with the docx module (Debian package python3-docx) is not installed; "
            "HULLMARK_REQUIRE_TOOLS is set, so the Word report check cannot be left out.")
    endif()
    add_test(NAME docx_python_check
        COMMAND ${CMAKE_COMMAND} -DTOOL=python3-docx -P ${CMAKE_CURRENT_SOURCE_DIR}/missing_tool.cmake)
    set_tests_properties(docx_python_check PROPERTIES SKIP_REGULAR_EXPRESSION "is not installed: skipped")
endif()
