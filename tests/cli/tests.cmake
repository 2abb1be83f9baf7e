tolka_add_test(tst_cli tst_cli.cpp)
# The import of an Access file into a new working folder; the application's own options.
target_compile_definitions(tst_cli PRIVATE TOLKA_LEGACY_DATA="${CMAKE_SOURCE_DIR}/tests/data/legacy")
set_property(TEST tst_cli APPEND PROPERTY ENVIRONMENT "TOLKA_APP=$<TARGET_FILE:tolka>")
tolka_add_test(tst_full_disk tst_full_disk.cpp)
