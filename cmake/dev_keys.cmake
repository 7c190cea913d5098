# Development keys, made once per build tree with the openssl tool and never committed:
# a self-signed ECDSA P-256 CA, a server certificate for 127.0.0.1 and localhost issued by it,
# and Ed25519 key pairs for release manifests and bundle seals.
find_program(OPENSSL_TOOL openssl REQUIRED)
file(MAKE_DIRECTORY ${DEV_KEYS_DIR})

function(dev_run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${DEV_KEYS_DIR}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Generating development keys failed: ${err}")
  endif()
endfunction()

if(NOT EXISTS ${DEV_KEYS_DIR}/ca.pem)
  dev_run(${OPENSSL_TOOL} ecparam -name prime256v1 -genkey -noout -out ca.key)
  dev_run(${OPENSSL_TOOL} req -x509 -new -key ca.key -sha256 -days 3650 -subj "/CN=Quillmere Development CA"
          -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out ca.pem)
endif()
if(NOT EXISTS ${DEV_KEYS_DIR}/server.pem)
  file(WRITE ${DEV_KEYS_DIR}/server.ext "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n")
  dev_run(${OPENSSL_TOOL} ecparam -name prime256v1 -genkey -noout -out server.key)
  dev_run(${OPENSSL_TOOL} req -new -key server.key -subj "/CN=127.0.0.1" -out server.csr)
  dev_run(${OPENSSL_TOOL} x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 -sha256
          -extfile server.ext -out server.pem)
endif()
foreach(name release bundle)
  if(NOT EXISTS ${DEV_KEYS_DIR}/${name}.key)
    dev_run(${OPENSSL_TOOL} genpkey -algorithm ed25519 -out ${name}.key)
  endif()
  if(NOT EXISTS ${DEV_KEYS_DIR}/${name}.pub.hex)
    dev_run(${OPENSSL_TOOL} pkey -in ${name}.key -pubout -outform DER -out ${name}.pub.der)
    file(READ ${DEV_KEYS_DIR}/${name}.pub.der der HEX)
    string(LENGTH "${der}" len)
    math(EXPR start "${len} - 64")
    string(SUBSTRING "${der}" ${start} 64 hex)
    file(WRITE ${DEV_KEYS_DIR}/${name}.pub.hex "${hex}")
  endif()
  file(READ ${DEV_KEYS_DIR}/${name}.pub.hex hex)
  string(STRIP "${hex}" hex)
  string(TOUPPER ${name} upper)
  set(DEV_${upper}_PUBLIC "${hex}")
endforeach()
