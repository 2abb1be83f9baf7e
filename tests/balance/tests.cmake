tolka_add_test(tst_balance_file tst_balance_file.cpp)
tolka_add_test(tst_balance_rules tst_balance_rules.cpp)
tolka_add_test(tst_balance_import tst_balance_import.cpp GUI)
tolka_add_test(tst_balance_cli tst_balance_cli.cpp)
tolka_add_test(tst_balance_window tst_balance_window.cpp GUI)

# Writes the example balance's workbook from its CSV file (see docs/balance.md).
add_executable(make_example_balance ${CMAKE_CURRENT_LIST_DIR}/make_example_balance.cpp)
target_link_libraries(make_example_balance PRIVATE tolka_core)
