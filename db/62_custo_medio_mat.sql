-- Average cost from a kept figure. The requisition list asks vexor_mat.custo_medio
-- once per item; summing a material's priced entries each time would grow with the
-- stock history. So the server keeps, per material, company and day with priced
-- entries, the running totals up to the end of that day, and the routine reads the
-- newest row on or before the asked day through the primary key.
--
-- Rows are written only by the triggers below (and the rebuild they call); users
-- may read them.

set client_min_messages = warning;

create table vexor_mat.custo_medio_dia (
  codigo_material bigint not null,
  codigo_empresa  bigint not null,          -- 0: all companies together
  dia             date not null,
  quantidade      numeric not null,         -- priced entries up to the end of dia
  valor           numeric not null,         -- their quantity times unit price
  primary key (codigo_material, codigo_empresa, dia)
);

-- Rewrites the kept rows of the given materials from the given day on, from the
-- movements themselves. One writer per material at a time (in code order, so two
-- writers cannot deadlock); each statement then sees what the other committed.
create or replace function vexor_mat.refaz_custo_medio(p_materiais bigint[], p_desde date)
returns void language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp as $$
declare
  m bigint;
begin
  if p_materiais is null or cardinality(p_materiais) = 0 or p_desde is null then
    return;
  end if;
  for m in select distinct u from unnest(p_materiais) u order by u loop
    perform pg_advisory_xact_lock(hashtext('vexor_mat.custo_medio_dia'), (m % 2147483647)::integer);
  end loop;

  delete from vexor_mat.custo_medio_dia k
   where k.codigo_material = any(p_materiais)
     and k.dia >= p_desde;

  insert into vexor_mat.custo_medio_dia (codigo_material, codigo_empresa, dia, quantidade, valor)
  select d.codigo_material, d.codigo_empresa, d.dia,
         coalesce(b.quantidade, 0) + sum(d.quantidade) over w,
         coalesce(b.valor, 0) + sum(d.valor) over w
    from (select c.codigo_material, e.codigo_empresa, c.data_saldo::date dia,
                 sum(c.quantidade) quantidade, sum(c.quantidade * c.valor_unitario) valor
            from vexor_mat.conta_corrente_estoque c
            join vexor_mat.almoxarifado a on a.codigo_almoxarifado = c.codigo_almoxarifado
           cross join lateral (values (a.codigo_empresa), (0::bigint)) e(codigo_empresa)
           where c.codigo_material = any(p_materiais)
             and c.operacao = 'E'
             and c.valor_unitario > 0
             and c.data_saldo >= p_desde
           group by 1, 2, 3) d
    left join lateral (select k.quantidade, k.valor
                         from vexor_mat.custo_medio_dia k
                        where k.codigo_material = d.codigo_material
                          and k.codigo_empresa = d.codigo_empresa
                          and k.dia < p_desde
                        order by k.dia desc
                        limit 1) b on true
  window w as (partition by d.codigo_material, d.codigo_empresa order by d.dia);
end
$$;

-- Every change of the movements rewrites the touched materials from the earliest
-- touched day: usually just today's row of one material.
create or replace function vexor_mat.custo_medio_movimentos()
returns trigger language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  materiais bigint[];
  desde date;
begin
  if tg_op = 'TRUNCATE' then
    truncate vexor_mat.custo_medio_dia;
    return null;
  end if;
  if tg_op in ('INSERT', 'UPDATE') then
    select array_agg(distinct n.codigo_material), min(n.data_saldo)::date
      into materiais, desde
      from novos n
     where n.operacao = 'E' and n.valor_unitario > 0;
  end if;
  if tg_op in ('UPDATE', 'DELETE') then
    select array(select distinct u from unnest(coalesce(materiais, '{}') || array_agg(v.codigo_material)) u),
           least(desde, min(v.data_saldo)::date)
      into materiais, desde
      from velhos v
     where v.operacao = 'E' and v.valor_unitario > 0;
  end if;
  perform vexor_mat.refaz_custo_medio(materiais, desde);
  return null;
end
$$;

create trigger custo_medio_insere after insert on vexor_mat.conta_corrente_estoque
  referencing new table as novos for each statement execute function vexor_mat.custo_medio_movimentos();
create trigger custo_medio_altera after update on vexor_mat.conta_corrente_estoque
  referencing old table as velhos new table as novos
  for each statement execute function vexor_mat.custo_medio_movimentos();
create trigger custo_medio_apaga after delete on vexor_mat.conta_corrente_estoque
  referencing old table as velhos for each statement execute function vexor_mat.custo_medio_movimentos();
create trigger custo_medio_esvazia after truncate on vexor_mat.conta_corrente_estoque
  for each statement execute function vexor_mat.custo_medio_movimentos();

-- A warehouse that changes company takes its materials' figures along.
create or replace function vexor_mat.custo_medio_almoxarifado()
returns trigger language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  perform vexor_mat.refaz_custo_medio(
    array(select distinct c.codigo_material
            from vexor_mat.conta_corrente_estoque c
           where c.codigo_almoxarifado in (select n.codigo_almoxarifado from novos n
                                            join velhos v using (codigo_almoxarifado)
                                           where n.codigo_empresa <> v.codigo_empresa)),
    '-infinity'::date);
  return null;
end
$$;
create trigger custo_medio_empresa after update on vexor_mat.almoxarifado
  referencing old table as velhos new table as novos
  for each statement execute function vexor_mat.custo_medio_almoxarifado();

-- Average unit cost of a material at the end of the given day: the weighted
-- average price of the priced entries (operacao 'E', valor_unitario > 0) of
-- vexor_mat.conta_corrente_estoque in the company's warehouses; company 0 or
-- null = all companies; a null day = everything booked. 0 when the material was
-- never bought.
create or replace function vexor_mat.custo_medio(
  p_material double precision, p_data timestamp, p_empresa double precision)
returns numeric language sql stable parallel safe as $$
  select coalesce((select round(k.valor / nullif(k.quantidade, 0), 6)
                     from vexor_mat.custo_medio_dia k
                    where k.codigo_material = p_material::bigint
                      and k.codigo_empresa = coalesce(p_empresa, 0)::bigint
                      and k.dia <= coalesce(p_data, 'infinity'::timestamp)::date
                    order by k.dia desc
                    limit 1), 0)
$$;
