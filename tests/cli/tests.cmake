tolka_add_test(tst_cli tst_cli.cpp)
tolka_add_test(tst_full_disk tst_full_disk.cpp)
