# ASan + UBSan for every target when KX_SANITIZE is on. UBSan stops at the
# first report so that a test fails rather than prints.
if(KX_SANITIZE)
  set(kx_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
                   -fno-omit-frame-pointer)
  add_compile_options(${kx_san_flags})
  add_link_options(-fsanitize=address,undefined)
endif()
