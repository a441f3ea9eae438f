-- Privileges of the application role. Runs last, so it covers every schema of the suite
-- (vexor_mat and package schemas included). Guarded: the role may not exist yet when this
-- file is applied on its own.

SET client_min_messages = warning;

DO $$
DECLARE
  s name;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'vexor_user') THEN
    CREATE ROLE vexor_user NOLOGIN;
  END IF;
  -- Members log in with a password (the private cluster asks them for it), so a
  -- confirmation login can prove who they are.
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'vexor_senha') THEN
    CREATE ROLE vexor_senha NOLOGIN;
  END IF;

  FOR s IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'vexor%' ORDER BY nspname LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO vexor_user', s);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO vexor_user', s);
    EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO vexor_user', s);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO vexor_user', s);
  END LOOP;

  -- Rights tables are read by the rights routines but only changed by administrators;
  -- otherwise a user could grant himself any right.
  REVOKE INSERT, UPDATE, DELETE ON vexor.usuario_empresa, vexor.permissao_usuario,
                                   vexor.permissao_tela FROM vexor_user;

  -- Kept stock balances and reservations are written by their triggers only, so
  -- what the stock checks read always follows the movements and the open items.
  REVOKE INSERT, UPDATE, DELETE ON vexor_mat.saldo_estoque_mes, vexor_mat.saldo_estoque_dia,
                                   vexor_mat.consumo_objeto_custo_mes,
                                   vexor_mat.requisicao_reservado FROM vexor_user;
  -- The kept average-cost figures are written only by the server's own triggers.
  REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON vexor_mat.custo_medio_dia FROM vexor_user;
  -- The order list's kept rows follow the orders through their triggers only.
  REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON vexor_man.ordem_servico_lista FROM vexor_user;

  -- Session-private tables are reached only through their views, which show each session
  -- its own rows.
  REVOKE ALL ON vexor.clausula_in_sessao, vexor.vexor_session_sessao,
                vexor_fis.inconsistencia_contabilizacao_sessao FROM vexor_user;

  -- Oracle compatibility: DUAL and the orafce functions, and "UPDATE DUAL SET DUMMY = DUMMY".
  GRANT USAGE ON SCHEMA oracle TO vexor_user;
  GRANT SELECT, UPDATE ON oracle.dual TO vexor_user;
  GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA oracle TO vexor_user;
END
$$;
