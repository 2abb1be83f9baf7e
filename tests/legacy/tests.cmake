# The Access files these tests read are committed in tests/data/legacy, with the script that made them.
tolka_add_test(tst_access_import tst_access_import.cpp legacy_fixture.h)
target_compile_definitions(tst_access_import PRIVATE TOLKA_LEGACY_DATA="${CMAKE_SOURCE_DIR}/tests/data/legacy")
tolka_add_test(tst_import_cli tst_import_cli.cpp legacy_fixture.h)
target_compile_definitions(tst_import_cli PRIVATE TOLKA_LEGACY_DATA="${CMAKE_SOURCE_DIR}/tests/data/legacy")
tolka_add_test(tst_import_window tst_import_window.cpp legacy_fixture.h GUI)
target_compile_definitions(tst_import_window PRIVATE TOLKA_LEGACY_DATA="${CMAKE_SOURCE_DIR}/tests/data/legacy")
