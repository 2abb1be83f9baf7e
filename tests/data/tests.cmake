tolka_add_test(tst_database tst_database.cpp)
