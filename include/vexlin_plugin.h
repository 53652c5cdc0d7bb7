/*
 * vexlin_plugin.h - the binary interface between vexlin and its plug-ins.
 *
 * Plug-ins are shared libraries loaded at run time by file name:
 *  - factorization packages (set_BFP) export the 32 bfp_* entry points below;
 *  - language-interface packages (set_XLI, read_XLI) export the 4 xli_* ones;
 *  - an external vector library ("myBLAS") may supply six level-1 kernels.
 *
 * A plug-in never links against vexlin.  It receives the model_rec, whose
 * record begins with a vx_model_head: the table of the library's own exported
 * functions (vx_api_table, 225 slots in a fixed order) followed by eight
 * internal slots.  The plug-in calls back through VX_HEAD(lp)->api.xxx and
 * VX_HEAD(lp)->internal.xxx.  The slot order is part of the ABI and must
 * never change; slots 155 and 156 are reserved and always NULL.
 *
 * File names of plug-ins (Linux): a name containing '/' is opened exactly as
 * given (relative names are relative to the process's working directory);
 * a bare name goes through the system loader's standard search
 * (LD_LIBRARY_PATH, the run path of the executable, the loader cache and the
 * system directories) and is never looked up in the current directory.
 */
#ifndef VEXLIN_PLUGIN_H
#define VEXLIN_PLUGIN_H

#include "vexlin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Versions handed to the compatibility entry points of the packages. */
#define VX_BFP_INTERFACE_VERSION 8 /* bfp_compatible(lp, 8, 5) */
#define VX_XLI_INTERFACE_VERSION 6 /* xli_compatible(lp, 6, 5) */
#define VX_LIBRARY_MAJOR_VERSION 5

/* ---- The api table --------------------------------------------------------- */

/* The ordered list of api-table slots: X(index, name) for a function slot,
   R(index) for a reserved (always NULL) slot.  Users define X and R, e.g.
     #define FILL(i, n) table->n = n;
     #define SKIP(i)    table->reserved_##i = NULL;
     VX_API_SLOTS(FILL, SKIP)                                                */
#include "vexlin_slots.h"

#define VX_API_SLOT_COUNT 225

/* The library's exported functions in slot order.  Every member has exactly
   the type of the exported function of the same name. */
typedef struct vx_api_table {
  /*   0 */ vbool (VX_CALL *add_column)(model_rec *lp, const double *column);
  /*   1 */ vbool (VX_CALL *add_columnex)(model_rec *lp, int count, const double *column, const int *rowno);
  /*   2 */ vbool (VX_CALL *add_constraint)(model_rec *lp, const double *row, int constr_type, double rh);
  /*   3 */ vbool (VX_CALL *add_constraintex)(model_rec *lp, int count, const double *row, const int *colno, int constr_type, double rh);
  /*   4 */ vbool (VX_CALL *add_lag_con)(model_rec *lp, const double *row, int con_type, double rhs);
  /*   5 */ int (VX_CALL *add_SOS)(model_rec *lp, const char *name, int sostype, int priority, int count, const int *sosvars, const double *weights);
  /*   6 */ int (VX_CALL *column_in_lp)(model_rec *lp, const double *column);
  /*   7 */ void (VX_CALL *default_basis)(model_rec *lp);
  /*   8 */ vbool (VX_CALL *del_column)(model_rec *lp, int colnr);
  /*   9 */ vbool (VX_CALL *del_constraint)(model_rec *lp, int rownr);
  /*  10 */ void (VX_CALL *delete_lp)(model_rec *lp);
  /*  11 */ void (VX_CALL *free_lp)(model_rec **plp);
  /*  12 */ int (VX_CALL *get_anti_degen)(model_rec *lp);
  /*  13 */ vbool (VX_CALL *get_basis)(model_rec *lp, int *bascolumn, vbool nonbasic);
  /*  14 */ int (VX_CALL *get_basiscrash)(model_rec *lp);
  /*  15 */ int (VX_CALL *get_bb_depthlimit)(model_rec *lp);
  /*  16 */ int (VX_CALL *get_bb_floorfirst)(model_rec *lp);
  /*  17 */ int (VX_CALL *get_bb_rule)(model_rec *lp);
  /*  18 */ vbool (VX_CALL *get_bounds_tighter)(model_rec *lp);
  /*  19 */ double (VX_CALL *get_break_at_value)(model_rec *lp);
  /*  20 */ const char *(VX_CALL *get_col_name)(model_rec *lp, int colnr);
  /*  21 */ vbool (VX_CALL *get_column)(model_rec *lp, int colnr, double *column);
  /*  22 */ int (VX_CALL *get_constr_type)(model_rec *lp, int row);
  /*  23 */ vbool (VX_CALL *get_constraints)(model_rec *lp, double *constr);
  /*  24 */ vbool (VX_CALL *get_dual_solution)(model_rec *lp, double *duals);
  /*  25 */ double (VX_CALL *get_epsb)(model_rec *lp);
  /*  26 */ double (VX_CALL *get_epsd)(model_rec *lp);
  /*  27 */ double (VX_CALL *get_epsel)(model_rec *lp);
  /*  28 */ double (VX_CALL *get_epsint)(model_rec *lp);
  /*  29 */ double (VX_CALL *get_epsperturb)(model_rec *lp);
  /*  30 */ double (VX_CALL *get_epspivot)(model_rec *lp);
  /*  31 */ int (VX_CALL *get_improve)(model_rec *lp);
  /*  32 */ double (VX_CALL *get_infinite)(model_rec *lp);
  /*  33 */ vbool (VX_CALL *get_lambda)(model_rec *lp, double *lambda);
  /*  34 */ double (VX_CALL *get_lowbo)(model_rec *lp, int colnr);
  /*  35 */ int (VX_CALL *get_lp_index)(model_rec *lp, int orig_index);
  /*  36 */ const char *(VX_CALL *get_lp_name)(model_rec *lp);
  /*  37 */ int (VX_CALL *get_Lrows)(model_rec *lp);
  /*  38 */ double (VX_CALL *get_mat)(model_rec *lp, int row, int column);
  /*  39 */ double (VX_CALL *get_mat_byindex)(model_rec *lp, int matindex, vbool isrow, vbool adjustsign);
  /*  40 */ int (VX_CALL *get_max_level)(model_rec *lp);
  /*  41 */ int (VX_CALL *get_maxpivot)(model_rec *lp);
  /*  42 */ double (VX_CALL *get_mip_gap)(model_rec *lp, vbool absolute);
  /*  43 */ int (VX_CALL *get_multiprice)(model_rec *lp, vbool getabssize);
  /*  44 */ int (VX_CALL *get_Ncolumns)(model_rec *lp);
  /*  45 */ double (VX_CALL *get_negrange)(model_rec *lp);
  /*  46 */ int (VX_CALL *get_nonzeros)(model_rec *lp);
  /*  47 */ int (VX_CALL *get_Norig_columns)(model_rec *lp);
  /*  48 */ int (VX_CALL *get_Norig_rows)(model_rec *lp);
  /*  49 */ int (VX_CALL *get_Nrows)(model_rec *lp);
  /*  50 */ double (VX_CALL *get_obj_bound)(model_rec *lp);
  /*  51 */ double (VX_CALL *get_objective)(model_rec *lp);
  /*  52 */ int (VX_CALL *get_orig_index)(model_rec *lp, int lp_index);
  /*  53 */ const char *(VX_CALL *get_origcol_name)(model_rec *lp, int colnr);
  /*  54 */ const char *(VX_CALL *get_origrow_name)(model_rec *lp, int rownr);
  /*  55 */ void (VX_CALL *get_partialprice)(model_rec *lp, int *blockcount, int *blockstart, vbool isrow);
  /*  56 */ int (VX_CALL *get_pivoting)(model_rec *lp);
  /*  57 */ int (VX_CALL *get_presolve)(model_rec *lp);
  /*  58 */ vbool (VX_CALL *get_primal_solution)(model_rec *lp, double *pv);
  /*  59 */ int (VX_CALL *get_print_sol)(model_rec *lp);
  /*  60 */ vbool (VX_CALL *get_PseudoCosts)(model_rec *lp, double *clower, double *cupper, int *updatelimit);
  /*  61 */ vbool (VX_CALL *get_ptr_constraints)(model_rec *lp, double **constr);
  /*  62 */ vbool (VX_CALL *get_ptr_dual_solution)(model_rec *lp, double **duals);
  /*  63 */ vbool (VX_CALL *get_ptr_lambda)(model_rec *lp, double **lambda);
  /*  64 */ vbool (VX_CALL *get_ptr_primal_solution)(model_rec *lp, double **pv);
  /*  65 */ vbool (VX_CALL *get_ptr_sensitivity_obj)(model_rec *lp, double **objfrom, double **objtill);
  /*  66 */ vbool (VX_CALL *get_ptr_sensitivity_objex)(model_rec *lp, double **objfrom, double **objtill, double **objfromvalue, double **objtillvalue);
  /*  67 */ vbool (VX_CALL *get_ptr_sensitivity_rhs)(model_rec *lp, double **duals, double **dualsfrom, double **dualstill);
  /*  68 */ vbool (VX_CALL *get_ptr_variables)(model_rec *lp, double **var);
  /*  69 */ double (VX_CALL *get_rh)(model_rec *lp, int row);
  /*  70 */ double (VX_CALL *get_rh_range)(model_rec *lp, int row);
  /*  71 */ vbool (VX_CALL *get_row)(model_rec *lp, int rownr, double *row);
  /*  72 */ const char *(VX_CALL *get_row_name)(model_rec *lp, int rownr);
  /*  73 */ double (VX_CALL *get_scalelimit)(model_rec *lp);
  /*  74 */ int (VX_CALL *get_scaling)(model_rec *lp);
  /*  75 */ vbool (VX_CALL *get_sensitivity_obj)(model_rec *lp, double *objfrom, double *objtill);
  /*  76 */ vbool (VX_CALL *get_sensitivity_objex)(model_rec *lp, double *objfrom, double *objtill, double *objfromvalue, double *objtillvalue);
  /*  77 */ vbool (VX_CALL *get_sensitivity_rhs)(model_rec *lp, double *duals, double *dualsfrom, double *dualstill);
  /*  78 */ int (VX_CALL *get_simplextype)(model_rec *lp);
  /*  79 */ int (VX_CALL *get_solutioncount)(model_rec *lp);
  /*  80 */ int (VX_CALL *get_solutionlimit)(model_rec *lp);
  /*  81 */ int (VX_CALL *get_status)(model_rec *lp);
  /*  82 */ const char *(VX_CALL *get_statustext)(model_rec *lp, int statuscode);
  /*  83 */ int (VX_CALL *get_timeout)(model_rec *lp);
  /*  84 */ long long (VX_CALL *get_total_iter)(model_rec *lp);
  /*  85 */ long long (VX_CALL *get_total_nodes)(model_rec *lp);
  /*  86 */ double (VX_CALL *get_upbo)(model_rec *lp, int colnr);
  /*  87 */ int (VX_CALL *get_var_branch)(model_rec *lp, int colnr);
  /*  88 */ double (VX_CALL *get_var_dualresult)(model_rec *lp, int index);
  /*  89 */ double (VX_CALL *get_var_primalresult)(model_rec *lp, int index);
  /*  90 */ int (VX_CALL *get_var_priority)(model_rec *lp, int colnr);
  /*  91 */ vbool (VX_CALL *get_variables)(model_rec *lp, double *var);
  /*  92 */ int (VX_CALL *get_verbose)(model_rec *lp);
  /*  93 */ double (VX_CALL *get_working_objective)(model_rec *lp);
  /*  94 */ vbool (VX_CALL *has_BFP)(model_rec *lp);
  /*  95 */ vbool (VX_CALL *has_XLI)(model_rec *lp);
  /*  96 */ vbool (VX_CALL *is_add_rowmode)(model_rec *lp);
  /*  97 */ vbool (VX_CALL *is_anti_degen)(model_rec *lp, int testmask);
  /*  98 */ vbool (VX_CALL *is_binary)(model_rec *lp, int colnr);
  /*  99 */ vbool (VX_CALL *is_break_at_first)(model_rec *lp);
  /* 100 */ vbool (VX_CALL *is_constr_type)(model_rec *lp, int row, int mask);
  /* 101 */ vbool (VX_CALL *is_debug)(model_rec *lp);
  /* 102 */ vbool (VX_CALL *is_feasible)(model_rec *lp, const double *values, double threshold);
  /* 103 */ vbool (VX_CALL *is_free)(model_rec *lp, int colnr);
  /* 104 */ vbool (VX_CALL *is_infinite)(model_rec *lp, double value);
  /* 105 */ vbool (VX_CALL *is_int)(model_rec *lp, int colnr);
  /* 106 */ vbool (VX_CALL *is_integerscaling)(model_rec *lp);
  /* 107 */ vbool (VX_CALL *is_lag_trace)(model_rec *lp);
  /* 108 */ vbool (VX_CALL *is_maxim)(model_rec *lp);
  /* 109 */ vbool (VX_CALL *is_nativeBFP)(model_rec *lp);
  /* 110 */ vbool (VX_CALL *is_nativeXLI)(model_rec *lp);
  /* 111 */ vbool (VX_CALL *is_negative)(model_rec *lp, int colnr);
  /* 112 */ vbool (VX_CALL *is_piv_mode)(model_rec *lp, int testmask);
  /* 113 */ vbool (VX_CALL *is_piv_rule)(model_rec *lp, int rule);
  /* 114 */ vbool (VX_CALL *is_presolve)(model_rec *lp, int testmask);
  /* 115 */ vbool (VX_CALL *is_scalemode)(model_rec *lp, int testmask);
  /* 116 */ vbool (VX_CALL *is_scaletype)(model_rec *lp, int scaletype);
  /* 117 */ vbool (VX_CALL *is_semicont)(model_rec *lp, int colnr);
  /* 118 */ vbool (VX_CALL *is_SOS_var)(model_rec *lp, int colnr);
  /* 119 */ vbool (VX_CALL *is_trace)(model_rec *lp);
  /* 120 */ void (VX_CALL *vexlin_version)(int *majorversion, int *minorversion, int *release, int *build);
  /* 121 */ model_rec *(VX_CALL *make_lp)(int rows, int columns);
  /* 122 */ void (VX_CALL *print_constraints)(model_rec *lp, int columns);
  /* 123 */ vbool (VX_CALL *print_debugdump)(model_rec *lp, const char *filename);
  /* 124 */ void (VX_CALL *print_duals)(model_rec *lp);
  /* 125 */ void (VX_CALL *print_lp)(model_rec *lp);
  /* 126 */ void (VX_CALL *print_objective)(model_rec *lp);
  /* 127 */ void (VX_CALL *print_scales)(model_rec *lp);
  /* 128 */ void (VX_CALL *print_solution)(model_rec *lp, int columns);
  /* 129 */ void (VX_CALL *print_str)(model_rec *lp, const char *str);
  /* 130 */ vbool (VX_CALL *print_tableau)(model_rec *lp);
  /* 131 */ void (VX_CALL *put_abortfunc)(model_rec *lp, vx_abort_func abortfunc, void *aborthandle);
  /* 132 */ void (VX_CALL *put_logfunc)(model_rec *lp, vx_log_func logfunc, void *loghandle);
  /* 133 */ void (VX_CALL *put_msgfunc)(model_rec *lp, vx_msg_func msgfunc, void *msghandle, int mask);
  /* 134 */ model_rec *(VX_CALL *read_lp)(FILE *stream, int verbose, const char *lp_name);
  /* 135 */ model_rec *(VX_CALL *read_LP)(const char *filename, int verbose, const char *lp_name);
  /* 136 */ model_rec *(VX_CALL *read_mps)(FILE *stream, int verbose);
  /* 137 */ model_rec *(VX_CALL *read_MPS)(const char *filename, int verbose);
  /* 138 */ model_rec *(VX_CALL *read_freemps)(FILE *stream, int verbose);
  /* 139 */ model_rec *(VX_CALL *read_freeMPS)(const char *filename, int verbose);
  /* 140 */ model_rec *(VX_CALL *read_XLI)(const char *xliname, const char *modelname, const char *dataname, const char *options, int verbose);
  /* 141 */ void (VX_CALL *reset_basis)(model_rec *lp);
  /* 142 */ vbool (VX_CALL *set_add_rowmode)(model_rec *lp, vbool turnon);
  /* 143 */ void (VX_CALL *set_anti_degen)(model_rec *lp, int anti_degen);
  /* 144 */ vbool (VX_CALL *set_basis)(model_rec *lp, const int *bascolumn, vbool nonbasic);
  /* 145 */ void (VX_CALL *set_basiscrash)(model_rec *lp, int mode);
  /* 146 */ void (VX_CALL *set_bb_depthlimit)(model_rec *lp, int bb_maxlevel);
  /* 147 */ void (VX_CALL *set_bb_floorfirst)(model_rec *lp, int floor_first);
  /* 148 */ void (VX_CALL *set_bb_rule)(model_rec *lp, int bb_rule);
  /* 149 */ vbool (VX_CALL *set_BFP)(model_rec *lp, const char *filename);
  /* 150 */ vbool (VX_CALL *set_binary)(model_rec *lp, int colnr, vbool must_be_bin);
  /* 151 */ vbool (VX_CALL *set_bounds)(model_rec *lp, int colnr, double lower, double upper);
  /* 152 */ void (VX_CALL *set_bounds_tighter)(model_rec *lp, vbool tighten);
  /* 153 */ void (VX_CALL *set_break_at_first)(model_rec *lp, vbool break_at_first);
  /* 154 */ void (VX_CALL *set_break_at_value)(model_rec *lp, double break_at_value);
  void *reserved_155;
  void *reserved_156;
  /* 157 */ vbool (VX_CALL *set_col_name)(model_rec *lp, int colnr, const char *new_name);
  /* 158 */ vbool (VX_CALL *set_constr_type)(model_rec *lp, int row, int con_type);
  /* 159 */ void (VX_CALL *set_debug)(model_rec *lp, vbool debug);
  /* 160 */ void (VX_CALL *set_epsb)(model_rec *lp, double epsb);
  /* 161 */ void (VX_CALL *set_epsd)(model_rec *lp, double epsd);
  /* 162 */ void (VX_CALL *set_epsel)(model_rec *lp, double epsel);
  /* 163 */ void (VX_CALL *set_epsint)(model_rec *lp, double epsint);
  /* 164 */ void (VX_CALL *set_epsperturb)(model_rec *lp, double epsperturb);
  /* 165 */ void (VX_CALL *set_epspivot)(model_rec *lp, double epspivot);
  /* 166 */ vbool (VX_CALL *set_free)(model_rec *lp, int colnr);
  /* 167 */ void (VX_CALL *set_improve)(model_rec *lp, int improve);
  /* 168 */ void (VX_CALL *set_infinite)(model_rec *lp, double infinity);
  /* 169 */ vbool (VX_CALL *set_int)(model_rec *lp, int colnr, vbool must_be_int);
  /* 170 */ void (VX_CALL *set_lag_trace)(model_rec *lp, vbool lag_trace);
  /* 171 */ vbool (VX_CALL *set_lowbo)(model_rec *lp, int colnr, double value);
  /* 172 */ vbool (VX_CALL *set_lp_name)(model_rec *lp, const char *lpname);
  /* 173 */ vbool (VX_CALL *set_mat)(model_rec *lp, int row, int column, double value);
  /* 174 */ vbool (VX_CALL *set_maxim)(model_rec *lp);
  /* 175 */ void (VX_CALL *set_maxpivot)(model_rec *lp, int max_num_inv);
  /* 176 */ vbool (VX_CALL *set_minim)(model_rec *lp);
  /* 177 */ void (VX_CALL *set_mip_gap)(model_rec *lp, vbool absolute, double mip_gap);
  /* 178 */ vbool (VX_CALL *set_multiprice)(model_rec *lp, int multiblockdiv);
  /* 179 */ void (VX_CALL *set_negrange)(model_rec *lp, double negrange);
  /* 180 */ void (VX_CALL *set_obj_bound)(model_rec *lp, double obj_bound);
  /* 181 */ vbool (VX_CALL *set_obj_fn)(model_rec *lp, const double *row);
  /* 182 */ vbool (VX_CALL *set_obj_fnex)(model_rec *lp, int count, const double *row, const int *colno);
  /* 183 */ vbool (VX_CALL *set_obj)(model_rec *lp, int colnr, double value);
  /* 184 */ vbool (VX_CALL *set_outputfile)(model_rec *lp, const char *filename);
  /* 185 */ void (VX_CALL *set_outputstream)(model_rec *lp, FILE *stream);
  /* 186 */ vbool (VX_CALL *set_partialprice)(model_rec *lp, int blockcount, const int *blockstart, vbool isrow);
  /* 187 */ void (VX_CALL *set_pivoting)(model_rec *lp, int piv_rule);
  /* 188 */ void (VX_CALL *set_preferdual)(model_rec *lp, vbool dodual);
  /* 189 */ void (VX_CALL *set_presolve)(model_rec *lp, int presolvemode);
  /* 190 */ void (VX_CALL *set_print_sol)(model_rec *lp, int print_sol);
  /* 191 */ vbool (VX_CALL *set_PseudoCosts)(model_rec *lp, const double *clower, const double *cupper, const int *updatelimit);
  /* 192 */ vbool (VX_CALL *set_rh)(model_rec *lp, int row, double value);
  /* 193 */ vbool (VX_CALL *set_rh_range)(model_rec *lp, int row, double deltavalue);
  /* 194 */ vbool (VX_CALL *set_rh_vec)(model_rec *lp, const double *rh);
  /* 195 */ vbool (VX_CALL *set_row)(model_rec *lp, int rownr, const double *row);
  /* 196 */ vbool (VX_CALL *set_rowex)(model_rec *lp, int rownr, int count, const double *row, const int *colno);
  /* 197 */ vbool (VX_CALL *set_row_name)(model_rec *lp, int rownr, const char *new_name);
  /* 198 */ void (VX_CALL *set_scalelimit)(model_rec *lp, double scalelimit);
  /* 199 */ void (VX_CALL *set_scaling)(model_rec *lp, int scalemode);
  /* 200 */ vbool (VX_CALL *set_semicont)(model_rec *lp, int colnr, vbool must_be_sc);
  /* 201 */ vbool (VX_CALL *set_sense)(model_rec *lp, vbool maximize);
  /* 202 */ void (VX_CALL *set_simplextype)(model_rec *lp, int simplextype);
  /* 203 */ void (VX_CALL *set_solutionlimit)(model_rec *lp, int limit);
  /* 204 */ void (VX_CALL *set_timeout)(model_rec *lp, int sectimeout);
  /* 205 */ void (VX_CALL *set_trace)(model_rec *lp, vbool trace);
  /* 206 */ vbool (VX_CALL *set_upbo)(model_rec *lp, int colnr, double value);
  /* 207 */ vbool (VX_CALL *set_var_branch)(model_rec *lp, int colnr, int branch_mode);
  /* 208 */ vbool (VX_CALL *set_var_weights)(model_rec *lp, double *weights);
  /* 209 */ void (VX_CALL *set_verbose)(model_rec *lp, int verbose);
  /* 210 */ vbool (VX_CALL *set_XLI)(model_rec *lp, const char *filename);
  /* 211 */ int (VX_CALL *solve)(model_rec *lp);
  /* 212 */ vbool (VX_CALL *str_add_column)(model_rec *lp, const char *col_string);
  /* 213 */ vbool (VX_CALL *str_add_constraint)(model_rec *lp, const char *row_string, int constr_type, double rh);
  /* 214 */ vbool (VX_CALL *str_add_lag_con)(model_rec *lp, const char *row_string, int con_type, double rhs);
  /* 215 */ vbool (VX_CALL *str_set_obj_fn)(model_rec *lp, const char *row_string);
  /* 216 */ vbool (VX_CALL *str_set_rh_vec)(model_rec *lp, const char *rh_string);
  /* 217 */ double (VX_CALL *time_elapsed)(model_rec *lp);
  /* 218 */ void (VX_CALL *unscale)(model_rec *lp);
  /* 219 */ vbool (VX_CALL *write_lp)(model_rec *lp, const char *filename);
  /* 220 */ vbool (VX_CALL *write_mps)(model_rec *lp, const char *filename);
  /* 221 */ vbool (VX_CALL *write_MPS)(model_rec *lp, FILE *output);
  /* 222 */ vbool (VX_CALL *write_freemps)(model_rec *lp, const char *filename);
  /* 223 */ vbool (VX_CALL *write_freeMPS)(model_rec *lp, FILE *output);
  /* 224 */ vbool (VX_CALL *write_XLI)(model_rec *lp, const char *filename, const char *options, vbool results);
} vx_api_table;

/* ---- Internal slots -------------------------------------------------------- */

/* Library internals that plug-ins call back through, filled at creation. */
typedef struct vx_internal_slots {
  /* 0: checks the time-out and the user abort and raises the message event
     `code` (-1 = check only); true when the running work must stop. */
  vbool (VX_CALL *poll_abort)(model_rec *lp, int code);
  /* 1: the report function: printf-style text at a VERB_* level. */
  void (*report)(model_rec *lp, int level, const char *format, ...);
  /* 2: formats into the model's message buffer (at most 511 characters) and
     returns it; valid until the next call or delete_lp. */
  char *(*format_text)(model_rec *lp, const char *format, ...);
  /* 3: puts variable `varnr` at basis position `basispos`; returns the
     variable that was there. */
  int (VX_CALL *assign_basis_var)(model_rec *lp, int basispos, int varnr);
  /* 4: column of variable varnr in [I A]; packed into values/rowno, or dense
     over rows 0..rows in values when rowno is NULL; *maxabs (may be NULL)
     receives the row of the leading entry.  Returns the entry count. */
  int (VX_CALL *fetch_var_column)(model_rec *lp, int varnr, double *values, int *rowno, int *maxabs);
  /* 5: the column a factorization package asks for while factorizing
     (colnr is a basis position unless bfp_isSetI); returns the entry count. */
  int (VX_CALL *fetch_basis_column)(model_rec *lp, int colnr, int *rowno, double *values);
  /* 6: phase-dependent objective coefficient of variable varnr, in place in
     *value, scaled by mult; false when the result is zero. */
  vbool (VX_CALL *adjust_objective_value)(model_rec *lp, int varnr, double *value, double mult);
  /* 7: refactorizes the basis; true when the factorization was regular. */
  vbool (VX_CALL *invert)(model_rec *lp, vbool shiftbounds, vbool final);
} vx_internal_slots;

/* The head of every model_rec: the internal record begins with exactly these
   two members, so a plug-in may view the model through it. */
typedef struct vx_model_head {
  vx_api_table api;
  vx_internal_slots internal;
} vx_model_head;

#ifdef __cplusplus
#define VX_HEAD(lp) (reinterpret_cast<vx_model_head *>(lp))
#else
#define VX_HEAD(lp) ((vx_model_head *)(void *)(lp))
#endif
static inline vx_model_head *vx_model_head_of(model_rec *lp) { return VX_HEAD(lp); }

/* ---- Factorization packages (bfp_*) ---------------------------------------- */

/* A package exports these 32 functions under their names.  Every one except
   bfp_name takes the model first; vectors are doubles indexed from 0 (row 0 =
   objective) plus bfp_indexbase; index lists are optional (NULL). */
typedef const char *(VX_CALL *vx_bfp_name_fn)(void);                 /* engine name */
typedef vbool (VX_CALL *vx_bfp_compatible_fn)(model_rec *lp, int bfpversion, int libversion);
typedef vbool (VX_CALL *vx_bfp_init_fn)(model_rec *lp, int size, int extrapivots);
typedef void (VX_CALL *vx_bfp_free_fn)(model_rec *lp);
typedef vbool (VX_CALL *vx_bfp_resize_fn)(model_rec *lp, int newsize);
typedef int (VX_CALL *vx_bfp_memallocated_fn)(model_rec *lp);
typedef vbool (VX_CALL *vx_bfp_restart_fn)(model_rec *lp);
typedef vbool (VX_CALL *vx_bfp_mustrefactorize_fn)(model_rec *lp);  /* 1 or 2 when due */
typedef int (VX_CALL *vx_bfp_preparefactorization_fn)(model_rec *lp);
/* Factorizes the basis; returns the number of singular columns replaced. */
typedef int (VX_CALL *vx_bfp_factorize_fn)(model_rec *lp, int uservars, int bsize, vbool *usedpos, vbool final);
typedef void (VX_CALL *vx_bfp_finishfactorization_fn)(model_rec *lp);
typedef void (VX_CALL *vx_bfp_updaterefactstats_fn)(model_rec *lp);
/* Prepares replacing basis position rownr by variable colnr; returns the pivot.
   A package that cannot hold the update for lack of memory returns 0 and
   reports VX_BFP_STATUS_NOMEMORY through bfp_status: the solve then ends with
   STATUS_OUT_OF_MEMORY. */
#define VX_BFP_STATUS_NOMEMORY (-2)
typedef double (VX_CALL *vx_bfp_prepareupdate_fn)(model_rec *lp, int rownr, int colnr, double *pcol);
typedef double (VX_CALL *vx_bfp_pivotRHS_fn)(model_rec *lp, double theta, double *pcol);
typedef vbool (VX_CALL *vx_bfp_finishupdate_fn)(model_rec *lp, vbool changesign);
typedef void (VX_CALL *vx_bfp_ftran_prepare_fn)(model_rec *lp, double *pcol, int *nzidx);
typedef void (VX_CALL *vx_bfp_ftran_normal_fn)(model_rec *lp, double *pcol, int *nzidx);
typedef void (VX_CALL *vx_bfp_btran_normal_fn)(model_rec *lp, double *prow, int *nzidx);
typedef void (VX_CALL *vx_bfp_btran_double_fn)(model_rec *lp, double *prow, int *pnzidx, double *drow, int *dnzidx);
typedef int (VX_CALL *vx_bfp_status_fn)(model_rec *lp);
typedef int (VX_CALL *vx_bfp_nonzeros_fn)(model_rec *lp, vbool kind);
typedef int (VX_CALL *vx_bfp_indexbase_fn)(model_rec *lp);
typedef int (VX_CALL *vx_bfp_rowoffset_fn)(model_rec *lp);
typedef int (VX_CALL *vx_bfp_pivotmax_fn)(model_rec *lp);
typedef vbool (VX_CALL *vx_bfp_pivotalloc_fn)(model_rec *lp, int newsize);
typedef int (VX_CALL *vx_bfp_colcount_fn)(model_rec *lp);
typedef vbool (VX_CALL *vx_bfp_canresetbasis_fn)(model_rec *lp);
typedef double (VX_CALL *vx_bfp_efficiency_fn)(model_rec *lp);
typedef double *(VX_CALL *vx_bfp_pivotvector_fn)(model_rec *lp);
typedef int (VX_CALL *vx_bfp_pivotcount_fn)(model_rec *lp);
typedef int (VX_CALL *vx_bfp_refactcount_fn)(model_rec *lp, int kind);
typedef vbool (VX_CALL *vx_bfp_isSetI_fn)(model_rec *lp);

/* The 32 entry points in their fixed order: X(index, name). */
#define VX_BFP_ENTRIES(X) \
  X(0, bfp_name) X(1, bfp_compatible) X(2, bfp_init) X(3, bfp_free) X(4, bfp_resize) \
  X(5, bfp_memallocated) X(6, bfp_restart) X(7, bfp_mustrefactorize) \
  X(8, bfp_preparefactorization) X(9, bfp_factorize) X(10, bfp_finishfactorization) \
  X(11, bfp_updaterefactstats) X(12, bfp_prepareupdate) X(13, bfp_pivotRHS) \
  X(14, bfp_finishupdate) X(15, bfp_ftran_prepare) X(16, bfp_ftran_normal) \
  X(17, bfp_btran_normal) X(18, bfp_btran_double) X(19, bfp_status) X(20, bfp_nonzeros) \
  X(21, bfp_indexbase) X(22, bfp_rowoffset) X(23, bfp_pivotmax) X(24, bfp_pivotalloc) \
  X(25, bfp_colcount) X(26, bfp_canresetbasis) X(27, bfp_efficiency) \
  X(28, bfp_pivotvector) X(29, bfp_pivotcount) X(30, bfp_refactcount) X(31, bfp_isSetI)
#define VX_BFP_ENTRY_COUNT 32

/* ---- Language-interface packages (xli_*) ----------------------------------- */

typedef const char *(VX_CALL *vx_xli_name_fn)(void);
typedef vbool (VX_CALL *vx_xli_compatible_fn)(model_rec *lp, int xliversion, int libversion);
/* Fills the given empty model from the files. */
typedef vbool (VX_CALL *vx_xli_readmodel_fn)(model_rec *lp, const char *modelname, const char *dataname, const char *options, int verbose);
typedef vbool (VX_CALL *vx_xli_writemodel_fn)(model_rec *lp, const char *filename, const char *options, vbool results);

#define VX_XLI_ENTRIES(X) X(0, xli_name) X(1, xli_compatible) X(2, xli_readmodel) X(3, xli_writemodel)
#define VX_XLI_ENTRY_COUNT 4

/* ---- External vector kernels ---------------------------------------------- */

/* Reference-BLAS conventions: every argument by reference, elements numbered
   from 1, negative increments walk from element (1 - n) * inc + 1.  An
   external library supplies the first six under the names "dscal", "dcopy",
   "daxpy", "dswap", "ddot" and "idamax" (or their Fortran names with a
   trailing '_', as the reference BLAS and OpenBLAS export them); dsetval and
   dmaxabs are native.

   The first make_lp of a process looks for the library "myBLAS" once, as
   libmyBLAS.so, myBLAS.so or myBLAS, by bare name only: the system loader's
   standard search above (LD_LIBRARY_PATH, run path, cache, system
   directories), never the current directory.  Without it the native kernels
   serve every model.  The kernels are process-wide and shared by all models
   on all threads: they are set once, switched atomically, and a library once
   loaded stays mapped until the process ends, so deleting one model never
   changes or unmaps the kernels another model is running. */
typedef void (*vx_dscal_fn)(const int *n, const double *alpha, double *x, const int *incx);
typedef void (*vx_dcopy_fn)(const int *n, const double *x, const int *incx, double *y, const int *incy);
typedef void (*vx_daxpy_fn)(const int *n, const double *alpha, const double *x, const int *incx, double *y, const int *incy);
typedef void (*vx_dswap_fn)(const int *n, double *x, const int *incx, double *y, const int *incy);
typedef double (*vx_ddot_fn)(const int *n, const double *x, const int *incx, const double *y, const int *incy);
typedef int (*vx_idamax_fn)(const int *n, const double *x, const int *incx);
typedef void (*vx_dsetval_fn)(const int *n, const double *value, double *x, const int *incx);
typedef double (*vx_dmaxabs_fn)(const int *n, const double *x);

/* ---- Package services ------------------------------------------------------
 *
 * What a factorization package may read (and the two flags it may write) of
 * the engine state beyond the api table.  The services table pointer follows
 * the internal slots in every model_rec (vx_model_head_ex below); the library
 * sets it when a package is installed.  The built-in engine goes through the
 * same table, so a package sees exactly what the built-in engine sees.
 *
 * get_value keys:
 *   VX_PKG_ROWS              rows of the model (the basis has rows+1 positions,
 *                            position 0 being the objective row)
 *   VX_PKG_COLUMNS           columns of the model (artificials included)
 *   VX_PKG_EPS_PIVOT         pivot tolerance (set_epspivot)
 *   VX_PKG_EPS_MACHINE       machine-precision threshold of the engine
 *   VX_PKG_REFACTOR_LIMIT    set_maxpivot value; <= 0 means "package default"
 *   VX_PKG_REFACTOR_REQUEST  0 none, 1 refactorization due, 2 due by timing
 *   VX_PKG_JUST_REFACTORIZED 1 between a finished factorization and the next update
 *   VX_PKG_TRACE             1 when tracing (set_trace)
 *   VX_PKG_VERBOSITY         the verbosity value (set_verbose)
 *   VX_PKG_ITERATIONS        iterations so far, all runs, bound flips included
 *   VX_PKG_BOUND_FLIPS       bound flips so far, all runs
 *   VX_PKG_BB_NODES          branch-and-bound nodes counted so far
 *   VX_PKG_TIME_NOW          the library's timer, seconds
 * set_value accepts only VX_PKG_REFACTOR_REQUEST and VX_PKG_JUST_REFACTORIZED
 * and returns false for any other key.
 * basic_solution returns the working basic solution (rows+1 doubles by basis
 * position, [0] = objective) that bfp_pivotRHS updates when given no vector.
 * package_data returns the address of the model's bfp_data slot: the package
 * stores its private record there in bfp_init and clears it in bfp_free.
 */
#define VX_PACKAGE_SERVICES_VERSION 1

enum {
  VX_PKG_ROWS = 0,
  VX_PKG_COLUMNS = 1,
  VX_PKG_EPS_PIVOT = 2,
  VX_PKG_EPS_MACHINE = 3,
  VX_PKG_REFACTOR_LIMIT = 4,
  VX_PKG_REFACTOR_REQUEST = 5,
  VX_PKG_JUST_REFACTORIZED = 6,
  VX_PKG_TRACE = 7,
  VX_PKG_VERBOSITY = 8,
  VX_PKG_ITERATIONS = 9,
  VX_PKG_BOUND_FLIPS = 10,
  VX_PKG_BB_NODES = 11,
  VX_PKG_TIME_NOW = 12
};

typedef struct vx_package_services {
  int version; /* VX_PACKAGE_SERVICES_VERSION */
  double (VX_CALL *get_value)(model_rec *lp, int key);
  vbool (VX_CALL *set_value)(model_rec *lp, int key, double value);
  double *(VX_CALL *basic_solution)(model_rec *lp);
  void **(VX_CALL *package_data)(model_rec *lp);
} vx_package_services;

/* The plug-in head followed by the services pointer. */
typedef struct vx_model_head_ex {
  vx_api_table api;
  vx_internal_slots internal;
  const vx_package_services *services;
} vx_model_head_ex;

#ifdef __cplusplus
#define VX_SERVICES(lp) (reinterpret_cast<vx_model_head_ex *>(lp)->services)
#else
#define VX_SERVICES(lp) (((vx_model_head_ex *)(void *)(lp))->services)
#endif

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VEXLIN_PLUGIN_H */
