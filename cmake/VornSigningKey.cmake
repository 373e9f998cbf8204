# vorn_pinned_signing_key(<key file> <output>): writes the release signing key
# to <output> as a binary OpenPGP public key, the one form gpgv reads with
# --keyring. An ASCII-armoured export ("-----BEGIN PGP PUBLIC KEY BLOCK-----")
# is converted; a file that holds no public key, or a secret key, stops the
# configuration with a message saying why. Also runs as a script:
#   cmake -DKEY=<key file> -DOUTPUT=<output> -P cmake/VornSigningKey.cmake
function(vorn_pinned_signing_key key output)
  if(NOT EXISTS "${key}")
    message(FATAL_ERROR "VORN_UPDATE_SIGNING_KEY: ${key} does not exist")
  endif()
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${key}")
  endif()
  find_program(VORN_GPG gpg)
  if(NOT VORN_GPG)
    message(FATAL_ERROR "VORN_UPDATE_SIGNING_KEY needs gpg (Debian package gnupg) to check the key")
  endif()
  set(home "${output}.gnupg")
  file(MAKE_DIRECTORY "${home}")
  file(CHMOD "${home}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

  # The key is converted and checked in a candidate file beside <output>; only
  # an accepted public key becomes <output>, and a refused file (a secret key,
  # junk) leaves nothing of itself in the build.
  set(candidate "${output}.candidate")
  file(REMOVE "${candidate}")
  # The armour's first line, as hex, since a binary key may hold any byte.
  string(HEX "-----BEGIN PGP" armour)
  file(READ "${key}" head LIMIT 14 HEX)
  if(head STREQUAL armour)
    execute_process(COMMAND "${VORN_GPG}" --homedir "${home}" --batch --yes --dearmor --output "${candidate}" "${key}"
      RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
      file(REMOVE "${candidate}")
      message(FATAL_ERROR "VORN_UPDATE_SIGNING_KEY: ${key} is armoured but cannot be converted: ${error}")
    endif()
    set(checked "${candidate}")
  else()
    set(checked "${key}")
  endif()

  execute_process(COMMAND "${VORN_GPG}" --homedir "${home}" --batch --with-colons --show-keys "${checked}"
    RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE error)
  if(listing MATCHES "(^|\n)sec:")
    file(REMOVE "${candidate}")
    message(FATAL_ERROR "VORN_UPDATE_SIGNING_KEY: ${key} holds a secret key; give the exported public key "
                        "(gpg --export KEY-ID)")
  endif()
  if(NOT status EQUAL 0 OR NOT listing MATCHES "(^|\n)pub:")
    file(REMOVE "${candidate}")
    message(FATAL_ERROR "VORN_UPDATE_SIGNING_KEY: ${key} holds no OpenPGP public key: ${error}")
  endif()
  if(checked STREQUAL candidate)
    file(RENAME "${candidate}" "${output}")
  else()
    configure_file("${key}" "${output}" COPYONLY)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vorn_pinned_signing_key("${KEY}" "${OUTPUT}")
endif()
