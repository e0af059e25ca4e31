# Byte text, code page and failures.
jichuan_test(byte_text_test SOURCES byte_text_test.cpp LIBS jichuan_search)
jichuan_test(code_page_test SOURCES code_page_test.cpp LIBS jichuan_search)
jichuan_test(failure_test SOURCES failure_test.cpp LIBS jichuan_search)
