// What the simulated PawnIO device and those who set it up share: the
// device's I/O controls as the real driver defines them, the service that
// loads it under Wine, where it finds the simulated EC, and the module file
// it accepts in place of the signed LpcACPIEC.bin. No Windows headers, so the
// kernel driver and user programs include it alike.
#ifndef QUORVEL_SIM_SIMPAWNIO_H
#define QUORVEL_SIM_SIMPAWNIO_H

// The service that holds the simulated device, and the value of its key
// that names the simulated EC's control channel (read at each module load,
// so one started device serves one test after another).
#define SIM_PAWNIO_SERVICE "QuorvelSimPawnIO"
#define SIM_PAWNIO_CHANNEL_VALUE "Channel"

// The module the simulated device accepts, byte for byte; any other blob is
// refused as the real device refuses a module without a valid signature.
#define SIM_PAWNIO_MODULE "QuorvelSim PawnIO module LpcACPIEC 1\r\n"

enum { SIM_PAWNIO_DEVICE_TYPE = 41394, SIM_PAWNIO_FN_NAME = 32 /* bytes of the padded name */ };

enum SimPawnIoControl : unsigned long {
  // CTL_CODE(41394, function, METHOD_BUFFERED, FILE_ANY_ACCESS)
  SIM_PAWNIO_IOCTL_REFCOUNT = (41394ul << 16) | (0x801 << 2),
  SIM_PAWNIO_IOCTL_LOAD = (41394ul << 16) | (0x821 << 2),
  SIM_PAWNIO_IOCTL_EXECUTE = (41394ul << 16) | (0x841 << 2),
};

#endif
