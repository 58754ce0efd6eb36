#!/usr/bin/env python3
"""Writes plane_params.csv: a made-up, plane-like parameter set for the simulated vehicle.

Names follow the usual GROUP_NAME pattern of fixed-wing autopilots (at most 16 characters);
values and groupings are our own. Types: 2 int8, 4 int16, 6 int32, 9 float.
Run from this folder: python3 make_plane_params.py > plane_params.csv
"""
import random

rng = random.Random(7)
rows = []


def add(name, value, ptype):
    assert len(name) <= 16, name
    rows.append((name, value, ptype))


def f(name, lo, hi, digits=3):
    add(name, round(rng.uniform(lo, hi), digits), 9)


def i(name, lo, hi, ptype=4):
    add(name, rng.randint(lo, hi), ptype)


# Flight modes and basics.
add("FLTMODE_CH", 8, 2)
for n in range(1, 7):
    add(f"FLTMODE{n}", [0, 5, 6, 10, 11, 12][n - 1], 2)
add("INITIAL_MODE", 0, 2)
add("FORMAT_VERSION", 13, 4)
add("SYSID_THISMAV", 1, 4)
add("SYSID_MYGCS", 255, 4)
for name, lo, hi in [("ARSPD_FBW_MIN", 9, 12), ("ARSPD_FBW_MAX", 22, 30), ("TRIM_ARSPD_CM", 1200, 1800)]:
    i(name, lo, hi, 6 if name.startswith("TRIM") else 4)
for name in ["THR_MIN", "THR_MAX", "THR_SLEWRATE", "THR_FAILSAFE", "THR_FS_VALUE", "TRIM_THROTTLE",
             "THR_PASS_STAB", "THR_SUPP_MAN", "THR_SLEW_TIME"]:
    i(name, 0, 100, 2)
for name in ["LIM_ROLL_CD", "LIM_PITCH_MAX", "LIM_PITCH_MIN"]:
    i(name, -4500, 6500, 4)
for name in ["TRIM_PITCH_CD", "ALT_HOLD_RTL", "ALT_HOLD_FBWCM", "FBWB_CLIMB_RATE", "WP_RADIUS",
             "WP_LOITER_RAD", "RTL_RADIUS", "WP_MAX_RADIUS", "STALL_PREVENTION", "ACRO_LOCKING",
             "MIN_GNDSPD_CM", "CRASH_DETECT", "FS_SHORT_ACTN", "FS_LONG_ACTN", "FS_GCS_ENABL",
             "RTL_AUTOLAND", "AUTOTUNE_LEVEL", "TKOFF_ALT", "TKOFF_DIST", "TKOFF_THR_MAX"]:
    i(name, 0, 120, 4)
for name in ["FS_SHORT_TIMEOUT", "FS_LONG_TIMEOUT", "KFF_RDDRMIX", "STAB_PITCH_DOWN", "GLIDE_SLOPE_MIN",
             "TKOFF_ROTATE_SPD", "TKOFF_TDRAG_SPD1", "LAND_FLARE_SEC", "LAND_FLARE_ALT", "LAND_PITCH_CD",
             "SCALING_SPEED", "LEVEL_ROLL_LIMIT", "ALT_OFFSET", "ACRO_ROLL_RATE", "ACRO_PITCH_RATE"]:
    f(name, 0, 30)

# Serial ports.
for n in range(8):
    add(f"SERIAL{n}_BAUD", [115, 57, 57, 38, 38, 57, 115, 57][n], 6)
    add(f"SERIAL{n}_PROTOCOL", [2, 2, 2, 5, -1, -1, 23, -1][n], 2)
    add(f"SERIAL{n}_OPTIONS", 0, 4)
add("SERIAL_PASS1", 0, 2)
add("SERIAL_PASS2", -1, 2)
add("SERIAL_PASSTIMO", 15, 2)

# Stream rates.
for n in range(7):
    for s in ["RAW_SENS", "EXT_STAT", "RC_CHAN", "RAW_CTRL", "POSITION", "EXTRA1", "EXTRA2", "EXTRA3",
              "PARAMS", "ADSB"]:
        i(f"SR{n}_{s}", 0, 10, 4)

# Servo outputs and RC inputs.
for n in range(1, 17):
    add(f"SERVO{n}_MIN", 1100, 4)
    add(f"SERVO{n}_MAX", 1900, 4)
    add(f"SERVO{n}_TRIM", 1500, 4)
    add(f"SERVO{n}_REVERSED", rng.randint(0, 1), 2)
    add(f"SERVO{n}_FUNCTION", [4, 19, 70, 21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0][n - 1], 4)
for name in ["SERVO_RATE", "SERVO_DSHOT_RATE", "SERVO_DSHOT_ESC", "SERVO_AUTO_TRIM", "SERVO_BLH_MASK",
             "SERVO_BLH_OTYPE", "SERVO_BLH_TRATE", "SERVO_FTW_MASK", "SERVO_GPIO_MASK", "SERVO_VOLZ_MASK"]:
    i(name, 0, 50, 4)
for n in range(1, 17):
    add(f"RC{n}_MIN", 1000, 4)
    add(f"RC{n}_MAX", 2000, 4)
    add(f"RC{n}_TRIM", 1500, 4)
    add(f"RC{n}_REVERSED", 0, 2)
    add(f"RC{n}_DZ", 30, 4)
    add(f"RC{n}_OPTION", 0, 4)
for name in ["RC_OPTIONS", "RC_OVERRIDE_TIME", "RC_PROTOCOLS", "RC_FS_TIMEOUT", "RCMAP_ROLL", "RCMAP_PITCH",
             "RCMAP_THROTTLE", "RCMAP_YAW"]:
    i(name, 0, 8, 4)

# Control loops.
for axis in ["RLL", "PTCH", "YAW"]:
    for s in ["P", "I", "D", "FF", "IMAX", "FLTT", "FLTE", "FLTD", "SMAX", "SRMAX", "SRTAU"]:
        f(f"{axis}_RATE_{s}", 0, 1, 4)
for s in ["TCONST", "RMAX", "RMAX_UP", "RMAX_DN", "RATE_FF", "INT", "DAMP"]:
    f(f"RLL2SRV_{s}", 0, 1, 4)
    f(f"PTCH2SRV_{s}", 0, 1, 4)
for s in ["SLIP", "INT", "DAMP", "RLL", "IMAX", "SCALE"]:
    f(f"YAW2SRV_{s}", 0, 1, 4)
for s in ["CLMB_MAX", "SINK_MIN", "SINK_MAX", "TIME_CONST", "THR_DAMP", "INTEG_GAIN", "VERT_ACC",
          "HGT_OMEGA", "SPD_OMEGA", "RLL2THR", "SPDWEIGHT", "PTCH_DAMP", "PITCH_MAX", "PITCH_MIN",
          "LAND_ARSPD", "LAND_THR", "LAND_SPDWGT", "LAND_SINK", "LAND_TCONST", "LAND_DAMP", "LAND_PMAX",
          "APPR_SMAX", "LAND_SRC", "LAND_TDAMP", "LAND_IGAIN", "LAND_PDAMP", "TKOFF_IGAIN", "SYNAIRSPEED",
          "OPTIONS", "PTCH_FF_V0", "PTCH_FF_K", "FLARE_HGT", "HDEM_TCONST"]:
    f(f"TECS_{s}", 0, 10)
for s in ["PERIOD", "DAMPING", "XTRACK_I", "LIM_BANK"]:
    f(f"NAVL1_{s}", 0, 30)

# Sensors.
for n in ["", "2", "3"]:
    for s in ["ACCOFFS_X", "ACCOFFS_Y", "ACCOFFS_Z", "ACCSCAL_X", "ACCSCAL_Y", "ACCSCAL_Z", "GYROFFS_X",
              "GYROFFS_Y", "GYROFFS_Z", "ACC_ID", "GYR_ID", "ACC_CALTEMP", "GYR_CALTEMP"]:
        f(f"INS_{s[:-2] if False else s}{n}" if len(f"INS_{s}{n}") <= 16 else f"INS{n}_{s}"[:16], -1, 1, 4)
for s in ["GYRO_FILTER", "ACCEL_FILTER", "USE", "USE2", "USE3", "STILL_THRESH", "GYR_CAL", "TRIM_OPTION",
          "ACC_BODYFIX", "FAST_SAMPLE", "ENABLE_MASK", "GYRO_RATE", "LOG_BAT_CNT", "LOG_BAT_MASK",
          "LOG_BAT_OPT", "HNTCH_ENABLE", "HNTCH_FREQ", "HNTCH_BW", "HNTCH_ATT", "HNTCH_REF", "HNTCH_MODE",
          "HNTCH_OPTS", "HNTCH_HMNCS"]:
        i(f"INS_{s}", 0, 80, 4)
for n in ["", "2", "3"]:
    for s in ["OFS_X", "OFS_Y", "OFS_Z", "DIA_X", "DIA_Y", "DIA_Z", "ODI_X", "ODI_Y", "ODI_Z", "MOT_X",
              "MOT_Y", "MOT_Z", "SCALE", "ORIENT", "EXTERN", "DEV_ID"]:
        f(f"COMPASS_{s}{n}", -200, 200)
for s in ["USE", "USE2", "USE3", "AUTODEC", "MOTCT", "LEARN", "DEC", "AUTO_ROT", "PRIO1_ID", "PRIO2_ID",
          "PRIO3_ID", "ENABLE", "OPTIONS", "FLTR_RNG", "OFFS_MAX", "CAL_FIT", "TYPEMASK", "DISBLMSK"]:
    i(f"COMPASS_{s}", 0, 100, 4)
for n in ["", "2"]:
    for s in ["TYPE", "USE", "OFFSET", "RATIO", "PIN", "AUTOCAL", "TUBE_ORDR", "SKIP_CAL", "PSI_RANGE",
              "BUS", "DEVID", "OPTIONS", "WIND_MAX", "WIND_WARN"]:
        f(f"ARSPD{n}_{s}", 0, 10)
for n in ["", "2"]:
    for s in ["TYPE", "AUTO_SWITCH", "MIN_DGPS", "SBAS_MODE", "MIN_ELEV", "NAVFILTER", "RATE_MS",
              "POS1_X", "POS1_Y", "POS1_Z", "DELAY_MS", "COM_PORT", "GNSS_MODE", "SAVE_CFG", "AUTO_CONFIG",
              "BLEND_MASK", "INJECT_TO", "RAW_DATA", "DRV_OPTIONS", "PRIMARY"]:
        name = f"GPS{n}_{s}" if n else f"GPS_{s}"
        i(name[:16], 0, 10, 2)

# Batteries.
for n in ["", "2", "3"]:
    p = f"BATT{n}_"
    for s, lo, hi, t in [("MONITOR", 0, 4, 2), ("CAPACITY", 1000, 8000, 6), ("VOLT_PIN", 0, 20, 2),
                         ("CURR_PIN", 0, 20, 2), ("VOLT_MULT", 5, 20, 9), ("AMP_PERVLT", 10, 60, 9),
                         ("AMP_OFFSET", 0, 1, 9), ("LOW_VOLT", 10, 14, 9), ("CRT_VOLT", 9, 13, 9),
                         ("LOW_MAH", 0, 500, 6), ("CRT_MAH", 0, 300, 6), ("FS_LOW_ACT", 0, 3, 2),
                         ("FS_CRT_ACT", 0, 3, 2), ("FS_VOLTSRC", 0, 1, 2), ("LOW_TIMER", 5, 20, 4),
                         ("ARM_VOLT", 0, 12, 9), ("ARM_MAH", 0, 100, 6), ("SERIAL_NUM", -1, -1, 6),
                         ("BUS", 0, 3, 2), ("OPTIONS", 0, 0, 6), ("SUM_MASK", 0, 0, 4), ("ESC_INDEX", 0, 0, 2),
                         ("CURR_MULT", 1, 2, 9), ("MAX_VOLT", 12, 26, 9), ("SHUNT", 0, 1, 9)]:
        if t == 9:
            f(p + s, lo, hi)
        else:
            add(p + s, rng.randint(lo, hi), t)

# Estimators and attitude reference.
for s in ["ENABLE", "IMU_MASK", "GPS_TYPE", "VELNE_M_NSE", "VELD_M_NSE", "VEL_I_GATE", "POSNE_M_NSE",
          "POS_I_GATE", "GLITCH_RAD", "ALT_M_NSE", "HGT_I_GATE", "HGT_DELAY", "MAG_M_NSE", "MAG_CAL",
          "MAG_I_GATE", "EAS_M_NSE", "EAS_I_GATE", "RNG_M_NSE", "RNG_I_GATE", "MAX_FLOW", "FLOW_M_NSE",
          "FLOW_I_GATE", "FLOW_DELAY", "GYRO_P_NSE", "ACC_P_NSE", "GBIAS_P_NSE", "ABIAS_P_NSE", "WIND_P_NSE",
          "WIND_PSCALE", "GPS_CHECK", "CHECK_SCALE", "NOAID_M_NSE", "BETA_MASK", "YAW_M_NSE", "YAW_I_GATE",
          "TAU_OUTPUT", "MAGE_P_NSE", "MAGB_P_NSE", "RNG_USE_HGT", "TERR_GRAD", "BCN_M_NSE", "BCN_DELAY",
          "BCN_I_GTE", "RNG_USE_SPD", "ACC_BIAS_LIM", "MAG_MASK", "OGN_HGT_MASK", "VIS_VERR_MIN",
          "VIS_VERR_MAX", "WENC_VERR", "FLOW_USE", "HRT_FILT", "MAG_EF_LIM", "GSF_RUN_MASK", "GSF_USE_MASK",
          "GSF_RST_MAX", "ERR_THRESH", "AFFINITY", "DRAG_BCOEF_X", "DRAG_BCOEF_Y", "DRAG_M_NSE", "DRAG_MCOEF",
          "OGNM_TEST_SF", "GND_EFF_DZ", "PRIMARY", "LOG_LEVEL", "OPTIONS"]:
    f(f"EK3_{s}", 0, 5)
for s in ["GPS_GAIN", "GPS_USE", "YAW_P", "RP_P", "WIND_MAX", "TRIM_X", "TRIM_Y", "TRIM_Z", "ORIENTATION",
          "COMP_BETA", "GPS_MINSATS", "GPS_DELAY", "EKF_TYPE", "CUSTOM_ROLL", "CUSTOM_PIT", "CUSTOM_YAW",
          "OPTIONS"]:
    f(f"AHRS_{s}", 0, 2)

# OSD screens.
osd_items = ["ALTITUDE", "BAT_VOLT", "RSSI", "CURRENT", "BATUSED", "SATS", "FLTMODE", "MESSAGE", "GSPEED",
             "HORIZON", "HOME", "HEADING", "THROTTLE", "COMPASS", "WIND", "ASPEED", "VSPEED", "BLHTEMP",
             "BLHRPM", "BLHAMPS", "GPSLAT", "GPSLONG", "ROLL", "PITCH", "TEMP", "HDOP", "WAYPOINT", "XTRACK",
             "DIST", "STATS", "FLTIME", "CLIMBEFF", "EFF", "BTEMP", "ATEMP", "BAT2_VLT", "BAT2USED", "ASPD2",
             "ASPD1", "CLK", "SIDEBARS", "CRSSHAIR", "HOMEDIST", "HOMEDIR", "POWER", "CELLVOLT", "BATTBAR",
             "ARMING", "PLUSCODE", "CALLSIGN", "CURRENT2", "VTX_PWR", "TER_HGT", "AVGCELLV", "RESTVOLT",
             "RC_RSSI", "RC_LQ", "RC_SNR", "RC_ANT"]
for screen in [1]:
    for item in osd_items:
        for s in ["EN", "X", "Y"]:
            name = f"OSD{screen}_{item}_{s}"
            if len(name) <= 16:
                add(name, rng.randint(0, 1) if s == "EN" else rng.randint(0, 29 if s == "X" else 15), 2)
for s in ["TYPE", "CHAN", "SW_METHOD", "FONT", "V_OFFSET", "H_OFFSET", "W_RSSI", "W_NSAT", "W_BATVOLT",
          "UNITS", "MSG_TIME", "W_AVGCELLV", "CELL_COUNT", "OPTIONS", "W_RESTVOLT", "ARM_SCR", "DSARM_SCR",
          "FS_SCR", "W_TERR", "W_ACRVOLT", "W_LQ", "W_SNR", "W_LQ_LOW"]:
    i(f"OSD_{s}", 0, 20, 2)

# Quad-plane (VTOL) group.
for s in ["ENABLE", "ANGLE_MAX", "TRANSITION_MS", "PILOT_SPD_UP", "PILOT_SPD_DN", "PILOT_ACCEL_Z",
          "ASSIST_SPEED", "ASSIST_ANGLE", "ASSIST_ALT", "ASSIST_DELAY", "FRAME_CLASS", "FRAME_TYPE",
          "VFWD_GAIN", "RTL_ALT", "RTL_MODE", "LAND_SPEED", "LAND_FINAL_ALT", "TRAN_PIT_MAX", "TRANS_DECEL",
          "OPTIONS", "TAILSIT_ENABLE", "TILT_ENABLE", "TILT_MASK", "TILT_RATE_UP", "TILT_RATE_DN",
          "TILT_MAX", "TILT_TYPE", "TKOFF_FAIL_SCL", "TKOFF_ARSP_LIM", "BACKTRANS_MS", "NAVALT_MIN",
          "ESC_CAL", "FWD_THR_GAIN", "FWD_PIT_LIM", "FWD_THR_USE", "GUIDED_MODE", "WVANE_ENABLE",
          "WVANE_GAIN", "WVANE_ANG_MIN", "WVANE_HGT_MIN", "WVANE_SPD_MAX", "WVANE_VELZ_MAX", "WVANE_LAND",
          "M_SPIN_ARM", "M_SPIN_MIN", "M_SPIN_MAX", "M_THST_EXPO", "M_THST_HOVER", "M_PWM_MIN", "M_PWM_MAX",
          "M_PWM_TYPE", "M_BAT_VOLT_MAX", "M_BAT_VOLT_MIN", "M_BAT_CURR_MAX", "M_SLEW_UP_TIME",
          "M_SLEW_DN_TIME", "M_SAFE_TIME", "M_YAW_HEADROOM", "M_SPOOL_TIME", "M_BOOST_SCALE",
          "A_RAT_RLL_P", "A_RAT_RLL_I", "A_RAT_RLL_D", "A_RAT_RLL_FF", "A_RAT_RLL_IMAX", "A_RAT_PIT_P",
          "A_RAT_PIT_I", "A_RAT_PIT_D", "A_RAT_PIT_FF", "A_RAT_PIT_IMAX", "A_RAT_YAW_P", "A_RAT_YAW_I",
          "A_RAT_YAW_D", "A_RAT_YAW_FF", "A_RAT_YAW_IMAX", "A_ANG_RLL_P", "A_ANG_PIT_P", "A_ANG_YAW_P",
          "A_ACCEL_R_MAX", "A_ACCEL_P_MAX", "A_ACCEL_Y_MAX", "A_RATE_R_MAX", "A_RATE_P_MAX", "A_RATE_Y_MAX",
          "P_POSZ_P", "P_VELZ_P", "P_ACCZ_P", "P_ACCZ_I", "P_ACCZ_D", "P_ACCZ_IMAX", "P_POSXY_P",
          "P_VELXY_P", "P_VELXY_I", "P_VELXY_D", "P_VELXY_IMAX", "LOIT_SPEED", "LOIT_ACC_MAX",
          "LOIT_BRK_ACCEL", "LOIT_BRK_DELAY", "WP_SPD", "WP_RADIUS", "WP_SPD_UP", "WP_SPD_DN", "WP_ACCEL",
          "WP_ACCEL_Z", "WP_JERK"]:
    f(f"Q_{s}", 0, 50)

# Logging, arming, scheduler, fences, rally, terrain, mounts, cameras, misc.
for s in ["BACKEND_TYPE", "FILE_BUFSIZE", "DISARMED", "REPLAY", "FILE_DSRMROT", "BITMASK", "FILE_TIMEOUT",
          "FILE_MB_FREE", "FILE_RATEMAX", "MAV_BUFSIZE", "MAV_RATEMAX", "BLK_RATEMAX", "MAX_FILES"]:
    i(f"LOG_{s}", 0, 200, 6)
for s in ["REQUIRE", "ACCTHRESH", "RUDDER", "CHECK", "MIS_ITEMS", "OPTIONS", "MAGTHRESH", "CRSDP_IGN"]:
    i(f"ARMING_{s}", 0, 100, 6)
for s in ["DEBUG", "LOOP_RATE", "OPTIONS"]:
    i(f"SCHED_{s}", 0, 400, 4)
for s in ["ENABLE", "TYPE", "ACTION", "ALT_MAX", "ALT_MIN", "MARGIN", "TOTAL", "RADIUS", "RET_RALLY",
          "RET_ALT", "AUTOENABLE", "OPTIONS"]:
    f(f"FENCE_{s}", 0, 200)
for s in ["TOTAL", "LIMIT_KM", "INCL_HOME"]:
    i(f"RALLY_{s}", 0, 10, 2)
for s in ["ENABLE", "SPACING", "OPTIONS", "MARGIN", "OFS_MAX", "FOLLOW", "LOOKAHD"]:
    f(f"TERRAIN_{s}", 0, 100)
for n in ["1", "2"]:
    for s in ["TYPE", "DEFLT_MODE", "RC_RATE", "ROLL_MIN", "ROLL_MAX", "PITCH_MIN", "PITCH_MAX", "YAW_MIN",
              "YAW_MAX", "RETRACT_X", "RETRACT_Y", "RETRACT_Z", "NEUTRAL_X", "NEUTRAL_Y", "NEUTRAL_Z",
              "LEAD_RLL", "LEAD_PTCH", "SYSID_DFLT", "DEVID", "OPTIONS"]:
        f(f"MNT{n}_{s}", -90, 90)
for n in ["1", "2"]:
    for s in ["TYPE", "DURATION", "SERVO_ON", "SERVO_OFF", "TRIGG_DIST", "RELAY_ON", "INTRVAL_MIN",
              "FEEDBAK_PIN", "FEEDBAK_POL", "OPTIONS", "MNT_INST", "HFOV", "VFOV"]:
        f(f"CAM{n}_{s}", 0, 100)
for s in ["BOOTCNT", "FLTTIME", "RUNTIME", "RESET"]:
    i(f"STAT_{s}", 0, 100000, 6)
for n in range(1, 7):
    for s in ["FUNCTION", "PIN", "DEFAULT", "INVERTED"]:
        i(f"RELAY{n}_{s}", -1, 60, 2)
for n in ["", "2", "3"]:
    for s in ["TYPE", "PIN", "SCALING", "OFFSET", "FUNCTION", "MIN_CM", "MAX_CM", "STOP_PIN", "RMETRIC",
              "PWRRNG", "GNDCLEAR", "ADDR", "POS_X", "POS_Y", "POS_Z", "ORIENT"]:
        f(f"RNGFND{n}_{s}", 0, 100)
for s in ["LAND_DISARMDELAY", "LAND_THEN_NEUTRL", "LAND_ABORT_THR", "LAND_ABORT_DEG", "LAND_TYPE",
          "LAND_SLOPE_RCALC", "LAND_WIND_COMP", "LAND_OPTIONS"]:
    f(s, 0, 20)
for s in ["RTL_CLIMB_MIN", "MAN_EXPO_ROLL", "MAN_EXPO_PITCH", "MAN_EXPO_RUDDER", "FLAP_1_PERCNT",
          "FLAP_1_SPEED", "FLAP_2_PERCNT", "FLAP_2_SPEED", "FLAP_SLEWRATE", "FLAPERON_OUTPUT",
          "RUDD_DT_GAIN", "DSPOILER_CROW_W1", "DSPOILER_CROW_W2", "DSPOILR_RUD_RATE", "DSPOILER_OPTS",
          "DSPOILER_AILMTCH", "GROUND_STEER_ALT", "GROUND_STEER_DPS", "TRIM_AUTO", "MIXING_GAIN",
          "MIXING_OFFSET", "RNGFND_LANDING", "USE_REV_THRUST", "HOME_RESET_ALT", "FLIGHT_OPTIONS",
          "TKOFF_FLAP_PCNT", "TKOFF_PLIM_SEC", "TKOFF_TIMEOUT", "TKOFF_ACCEL_CNT", "TKOFF_THR_MINSPD",
          "TKOFF_THR_MINACC", "TKOFF_THR_DELAY", "TKOFF_THR_SLEW", "TKOFF_LVL_ALT", "TKOFF_LVL_PITCH",
          "TKOFF_GND_PITCH", "TKOFF_MODE", "TKOFF_OPTIONS", "ALT_CTRL_ALG", "AUTO_FBW_STEER", "CRUISE_ALT_FLOOR",
          "FS_EKF_THRESH", "FWD_BAT_VOLT_MAX", "FWD_BAT_VOLT_MIN", "FWD_BAT_IDX", "ONESHOT_MASK",
          "LOG_BITMASK_EXT", "TELEM_DELAY", "GCS_PID_MASK", "BRD_SAFETYENABLE", "BRD_SAFETY_MASK",
          "BRD_SERIAL_NUM", "BRD_IMU_TARGTEMP", "BRD_TYPE", "BRD_IO_ENABLE", "BRD_BOOT_DELAY",
          "BRD_OPTIONS", "BRD_VBUS_MIN", "BRD_VSERVO_MIN", "BRD_RTC_TYPES", "BRD_RTC_TZ_MIN",
          "BRD_PWM_VOLT_SEL", "BRD_HEAT_TARG", "BRD_HEAT_P", "BRD_HEAT_I", "BRD_HEAT_IMAX",
          "BRD_HEAT_LOWMGN", "BRD_SD_SLOWDOWN", "BRD_SD_MISSION", "BRD_SD_FENCE", "BARO_PRIMARY",
          "BARO_EXT_BUS", "BARO_SPEC_GRAV", "BARO1_GND_PRESS", "BARO2_GND_PRESS", "BARO3_GND_PRESS",
          "BARO_GND_TEMP", "BARO_ALT_OFFSET", "BARO_FLTR_RNG", "BARO_PROBE_EXT", "BARO1_DEVID",
          "BARO2_DEVID", "BARO3_DEVID", "BARO1_WCF_ENABLE", "BARO_OPTIONS", "NTF_LED_BRIGHT",
          "NTF_BUZZ_TYPES", "NTF_LED_OVERRIDE", "NTF_DISPLAY_TYPE", "NTF_OREO_THEME", "NTF_BUZZ_PIN",
          "NTF_LED_TYPES", "NTF_BUZZ_ON_LVL", "NTF_BUZZ_VOLUME", "NTF_LED_LEN", "CAN_P1_DRIVER",
          "CAN_P2_DRIVER", "CAN_D1_PROTOCOL", "CAN_D2_PROTOCOL", "CAN_LOGLEVEL", "CAN_SLCAN_CPORT",
          "CAN_SLCAN_SERNUM", "CAN_SLCAN_TIMOUT", "CAN_SLCAN_SDELAY", "VTX_ENABLE", "VTX_POWER",
          "VTX_CHANNEL", "VTX_BAND", "VTX_FREQ", "VTX_OPTIONS", "VTX_MAX_POWER", "RSSI_TYPE",
          "RSSI_ANA_PIN", "RSSI_PIN_LOW", "RSSI_PIN_HIGH", "RSSI_CHANNEL", "RSSI_CHAN_LOW",
          "RSSI_CHAN_HIGH", "EAHRS_TYPE", "EAHRS_RATE", "EAHRS_OPTIONS", "EAHRS_SENSORS",
          "SCR_ENABLE", "SCR_VM_I_COUNT", "SCR_HEAP_SIZE", "SCR_DEBUG_OPTS", "SCR_USER1", "SCR_USER2",
          "SCR_USER3", "SCR_USER4", "SCR_USER5", "SCR_USER6", "SCR_DIR_DISABLE", "PLND_ENABLED",
          "PLND_TYPE", "PLND_YAW_ALIGN", "PLND_LAND_OFS_X", "PLND_LAND_OFS_Y", "PLND_EST_TYPE",
          "PLND_ACC_P_NSE", "PLND_CAM_POS_X", "PLND_CAM_POS_Y", "PLND_CAM_POS_Z", "PLND_BUS",
          "PLND_LAG", "PLND_XY_DIST_MAX", "PLND_STRICT", "PLND_TIMEOUT", "PLND_RET_MAX",
          "PLND_OPTIONS", "AFS_ENABLE", "AFS_MAN_PIN", "AFS_HB_PIN", "AFS_WP_COMMS", "AFS_WP_GPS_LOSS",
          "AFS_TERMINATE", "AFS_TERM_ACTION", "AFS_TERM_PIN", "AFS_AMSL_LIMIT", "AFS_AMSL_ERR_GPS",
          "AFS_QNH_PRESSURE", "AFS_MAX_GPS_LOSS", "AFS_MAX_COM_LOSS", "AFS_GEOFENCE", "AFS_RC",
          "AFS_RC_MAN_ONLY", "AFS_DUAL_LOSS", "AFS_RC_FAIL_TIME", "AFS_MAX_RANGE", "AFS_OPTIONS",
          "SOAR_ENABLE", "SOAR_VSPEED", "SOAR_Q1", "SOAR_Q2", "SOAR_R", "SOAR_DIST_AHEAD",
          "SOAR_MIN_THML_S", "SOAR_MIN_CRSE_S", "SOAR_POLAR_CD0", "SOAR_POLAR_B", "SOAR_POLAR_K",
          "SOAR_ALT_MAX", "SOAR_ALT_MIN", "SOAR_ALT_CUTOFF", "SOAR_MAX_DRIFT", "SOAR_MAX_RADIUS",
          "SOAR_THML_BANK", "SOAR_THML_ARSPD", "SOAR_CRSE_ARSPD", "SOAR_THML_FLAP"]:
    f(s, 0, 100)

seen = set()
out = ["name,value,type"]
for name, value, ptype in rows:
    if name in seen:
        continue
    seen.add(name)
    out.append(f"{name},{value},{ptype}")
del out[1201:]  # a list of exactly 1,200
print("\n".join(out))
