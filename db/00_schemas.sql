-- Extensions, schemas and the application role of the suite.
-- Loaded first, as superuser, into an empty database.

SET client_min_messages = warning;

-- DUAL, NVL, DECODE, TRUNC(date) ... for the Oracle-flavoured statements of the client.
CREATE EXTENSION IF NOT EXISTS orafce;

CREATE SCHEMA IF NOT EXISTS vexor;      -- shared configuration, session data, rights, server routines
CREATE SCHEMA IF NOT EXISTS vexor_man;  -- industrial maintenance
CREATE SCHEMA IF NOT EXISTS vexor_mat;  -- materials, stock, requisitions, purchase requests
CREATE SCHEMA IF NOT EXISTS vexor_fis;  -- companies and accounting
CREATE SCHEMA IF NOT EXISTS vexor_ger;  -- cost objects, expense commitments
CREATE SCHEMA IF NOT EXISTS vexor_rh;   -- staff
CREATE SCHEMA IF NOT EXISTS vexor_fro;  -- fleet
CREATE SCHEMA IF NOT EXISTS vexor_fin;  -- finance (customers)
CREATE SCHEMA IF NOT EXISTS vexor_ven;  -- sales

-- Package routines live in schemas named OWNER_PKG_NAME.
CREATE SCHEMA IF NOT EXISTS vexor_pkg_vexor;
CREATE SCHEMA IF NOT EXISTS vexor_pkg_erro;
CREATE SCHEMA IF NOT EXISTS vexor_fis_pkg_inconsistencia_contabil;
CREATE SCHEMA IF NOT EXISTS vexor_fis_pkg_conta_contabil;
CREATE SCHEMA IF NOT EXISTS vexor_man_pkg_ordem_servico;

-- The application role. It is created without login and without password: the users of the
-- suite are login roles that are granted it. Roles are cluster-wide, so the database may be
-- loaded again in a cluster where it already exists. The unquoted name folds to vexor_user,
-- which is what an unquoted "SET ROLE VEXOR_USER" looks for.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'vexor_user') THEN
    CREATE ROLE vexor_user NOLOGIN;
  END IF;
END
$$;
